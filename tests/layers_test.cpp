// tests/layers_test.cpp
// The game calls the library, which calls the platform: only platform/ includes operating
// system or SDL headers or starts threads of its own, the library never reaches up into the
// game, nor the platform into either. Read from the tree itself, so that a breach shows with
// its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/file_tree.h"

// The headers of the C++ standard library, the C library's among them, and the compiler's
// vector intrinsics: everything else (POSIX, Linux, SDL, other libraries) is the platform's.
static const char* const standard_headers[] = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono",
    "compare", "complex", "concepts", "condition_variable", "coroutine", "deque", "exception",
    "execution", "expected", "filesystem", "format", "forward_list", "fstream", "functional",
    "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator",
    "latch", "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new",
    "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
    "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span",
    "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view",
    "syncstream", "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo",
    "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector", "version",
    "cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale", "cmath",
    "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring",
    "ctime", "cuchar", "cwchar", "cwctype", "assert.h", "ctype.h", "errno.h", "fenv.h",
    "float.h", "inttypes.h", "limits.h", "locale.h", "math.h", "setjmp.h", "signal.h",
    "stdarg.h", "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "time.h", "uchar.h",
    "wchar.h", "wctype.h",
};

// The name must match in full: "stdio.h" passes, while "sys/stat.h" is not in the list and counts
// as a system header.
static bool standard_header(const std::string& name)
{
    // Covers names such as immintrin.h without listing each one. It is static, as are the other
    // expressions here, so that it is compiled once and not for every include.
    static const std::regex intrinsics("[a-z0-9]*intrin\\.h|arm_neon\\.h");
    if (std::regex_match(name, intrinsics))
        return true;
    return std::find(std::begin(standard_headers), std::end(standard_headers), name) !=
           std::end(standard_headers);
}

// The quoted includes a layer may not make: the library none of the game's, the platform
// none of either.
static const std::regex& reaches_up(const std::string& layer)
{
    // The folder must start the path or follow a slash: "source/startup.h" and
    // "../source/startup.h" match, "resource/startup.h" does not.
    static const std::regex from_library("(^|/)source/");
    static const std::regex from_platform("(^|/)(source|library)/");
    // Any layer but the library gets the platform's rule, so the caller has to leave the game's
    // own files out before asking.
    return layer == "library" ? from_library : from_platform;
}

// Every breach of the layers under root, one line each: "file:line: what".
static std::vector<std::string> layer_breaches(const std::string& root)
{
    // Group 1 is the opening bracket or quote, which tells a system include from one of the tree's
    // own, and group 2 is the name. Blanks are allowed around the # sign, as in "#  include
    // <SDL.h>".
    static const std::regex include_line("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]");
    static const std::regex thread_start(
        "\\b(std::thread|std::jthread|std::async|pthread_create|SDL_CreateThread|thrd_create)\\b");
    std::vector<std::string> breaches;
    for (std::string layer : {"library", "source", "platform"}) {
        std::filesystem::path folder = std::filesystem::path(root) / layer;
        // A missing layer is passed over, which lets the first test below build a small tree; the
        // second one checks for itself that the real tree is there.
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            // Paths are reported relative to root, so the expected lines do not depend on where
            // the tree lies.
            std::string relative = std::filesystem::relative(entry.path(), root).string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); number++) {
                std::string where = relative + ":" + std::to_string(number) + ": ";
                // Cuts off a line comment, so that naming std::thread in one is no breach. Without
                // "//" find gives npos and the whole line is kept.
                std::string code = line.substr(0, line.find("//"));
                std::smatch m;
                // The expressions are slow under the sanitizers: most lines need neither.
                bool directive = code.find('#') != std::string::npos;
                // These fragments must cover every name in thread_start: "thread" is in
                // std::jthread and pthread_create, "Thread" in SDL_CreateThread, "thrd" in
                // thrd_create. A name added there without one of them would go unnoticed.
                bool threads = code.find("thread") != std::string::npos ||
                               code.find("Thread") != std::string::npos ||
                               code.find("thrd") != std::string::npos ||
                               code.find("async") != std::string::npos;
                if (directive && std::regex_search(code, m, include_line)) {
                    std::string name = m[2];
                    // The platform may include any system header; the other two layers are held to
                    // the standard ones.
                    if (m[1] == "<" && layer != "platform" && !standard_header(name))
                        breaches.push_back(where + "includes <" + name + ">");
                    // The game is the top layer, so none of its quoted includes can reach up.
                    if (m[1] == "\"" && layer != "source" &&
                        std::regex_search(name, reaches_up(layer)))
                        breaches.push_back(where + "reaches up to \"" + name + "\"");
                }
                // The result m is used anew here, which is why the include's name was copied out
                // above. A line gives at most one thread breach, for the first name on it.
                if (threads && layer != "platform" && std::regex_search(code, m, thread_start))
                    breaches.push_back(where + "starts a thread with " + m[1].str());
            }
        }
    }
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

TEST(layers, every_kind_of_breach_is_found)
{
    file_tree tree;
    tree.write("library/a.cpp",
               "#include <unistd.h>\n"
               "#  include <SDL.h>\n"
               "#include \"source/startup.h\"\n"
               "#include <cstdint>\n"
               "#include <immintrin.h>\n"
               "#include \"platform/files.h\"\n"
               "// std::thread is named here only in a comment\n"
               "static void f() { std::thread(g).detach(); }\n");
    tree.write("source/b.cpp",
               "#include <sys/stat.h>\n"
               "#include \"library/system/thread.h\"\n"
               "int x = pthread_create(0, 0, 0, 0);\n");
    tree.write("platform/c.cpp",
               "#include <unistd.h>\n"
               "#include \"library/os/file.h\"\n"
               "std::thread t;\n");
    std::vector<std::string> expected = {
        "library/a.cpp:1: includes <unistd.h>",
        "library/a.cpp:2: includes <SDL.h>",
        "library/a.cpp:3: reaches up to \"source/startup.h\"",
        "library/a.cpp:8: starts a thread with std::thread",
        "platform/c.cpp:2: reaches up to \"library/os/file.h\"",
        "source/b.cpp:1: includes <sys/stat.h>",
        "source/b.cpp:3: starts a thread with pthread_create",
    };
    EXPECT_EQ(layer_breaches(tree.root), expected);
}

TEST(layers, the_tree_keeps_them)
{
    // A wrong root would have no layer folders, give an empty list and let the test pass without
    // reading anything.
    ASSERT_TRUE(std::filesystem::is_directory(std::string(SKARN_SOURCE_DIR) + "/library"));
    std::vector<std::string> breaches = layer_breaches(SKARN_SOURCE_DIR);
    // Each breach is a failure of its own, so one run shows them all.
    for (const std::string& b : breaches)
        ADD_FAILURE() << b;
}
