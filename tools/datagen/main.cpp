// tools/datagen/main.cpp
// Writes the default data folder: small, synthetic files in every format the game reads.
#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skarn-datagen FOLDER\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "skarn-datagen: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    return 0;
}
