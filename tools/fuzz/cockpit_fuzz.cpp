// tools/fuzz/cockpit_fuzz.cpp
// The cockpit pictures' loader with one file of any content: the pictures are built, or the
// load stops with its message, without reading or writing outside a buffer. The first byte
// picks the file, the rest is its content: 0 the day image list, 1 the day panorama, 2 the
// picture every list names.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "source/avionics/cockpit.h"
#include "source/avionics/mfd/mfd.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

// A 24-bit bitmap of one grey.
static std::vector<uint8_t> grey_bitmap(int32_t w, int32_t h)
{
    const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u, size = 54 + row * static_cast<uint32_t>(h);
    std::vector<uint8_t> b(size, 0x80);
    auto le = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    le(2, size, 4);
    le(6, 0, 4);
    le(10, 54, 4);
    le(14, 40, 4);
    le(18, static_cast<uint32_t>(w), 4);
    le(22, static_cast<uint32_t>(h), 4);
    le(26, 1, 2);
    le(28, 24, 2);
    for (size_t at = 30; at < 54; at++)
        b[at] = 0;
    return b;
}

// The 640 x 480 folder: grey panoramas, one 2 x 2 picture for every listed name, 1 x 1 dials.
static void write_cockpit_folder(const std::string& root)
{
    std::filesystem::create_directories(root + "cockpit/640x480");
    const std::vector<uint8_t> panorama = grey_bitmap(1280, 780), image = grey_bitmap(2, 2), dial = grey_bitmap(1, 1);
    fuzz_write_file(root + "cockpit/640x480/cockpit.bmp", panorama.data(), panorama.size());
    fuzz_write_file(root + "cockpit/640x480/ncockpt.bmp", panorama.data(), panorama.size());
    fuzz_write_file(root + "cockpit/640x480/a.bmp", image.data(), image.size());
    for (const char* name : {"airspeed", "alt", "digits01", "digits02", "digits03", "digits04", "digits05", "digits06",
                             "digits07", "digits08", "digits09", "digits10", "digits11", "climbr", "naspeed", "nalt",
                             "ndigits1", "ndigits2", "ndigits3", "ndigits4", "ndigits5", "ndigits6", "ndigits7",
                             "ndigits8", "ndigits9", "ndigit10", "ndigit11", "nclimbr"}) {
        const std::string path = root + "cockpit/640x480/" + name + ".bmp";
        fuzz_write_file(path, dial.data(), dial.size());
    }
    std::string list;
    for (int32_t n = 0; n < cockpit_listed_images; n++)
        list += "a.bmp\n";
    for (const char* name : {"cockpit/dbmaps.txt", "cockpit/nbmaps.txt"})
        fuzz_write_file(root + name, reinterpret_cast<const uint8_t*>(list.data()), list.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        write_cockpit_folder(fuzz_data_folder());
        fuzz_set_up_display();
        return true;
    }();
    (void)ready;
    if (!size)
        return 0;
    // The fuzzed file goes to the player's folder, which reads look in first.
    static const char* const files[] = {"cockpit/dbmaps.txt", "cockpit/640x480/cockpit.bmp", "cockpit/640x480/a.bmp"};
    const std::string user = fuzz_data_folder() + "user/";
    std::filesystem::create_directories(user + "cockpit/640x480");
    const std::string path = user + files[data[0] % 3];
    fuzz_write_file(path, data + 1, size - 1);
    set_cockpit_mode(0);
    load_avionics_display_positions();
    initialise_cockpit_graphics();
    deinitialise_cockpit_graphics();
    std::filesystem::remove(path);
    return 0;
}
