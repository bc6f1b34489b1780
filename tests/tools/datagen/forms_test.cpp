// tests/tools/datagen/forms_test.cpp
// The generator's two forms side by side: the presentable data the program runs on by default
// and the fixture data the tests read have the same files and layouts, and differ only in what
// is seen.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/graphics/loadgfx.h"
#include "library/os/file.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/art.h"
#include "tools/datagen/object_textures.h"

// Loads both generated data trees into maps from relative file name to bytes and compares them
// file by file: files that are not pictures must match exactly, pictures only in layout. The maps
// are filled on first use and then shared by the tests, which only read them, so the tests can run
// in any order. Other tests pass the presentable files to the program's own loaders or check their
// size fields, exercise the quantiser on a made-up picture, and run the generator as a child
// process to see that it repeats its bytes. That child is handed this environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace skarn;

static std::vector<uint8_t> bytes_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(fs::file_size(path));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Keys are paths relative to the root with forward slashes, so the same file has the same key in
// both trees and tests can match on parts such as "menuscrn/". The .generated file is left out and
// so never compared.
static std::map<std::string, std::vector<uint8_t>> folder_files(const std::string& root)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename() != ".generated")
            files[fs::relative(e.path(), root).generic_string()] = bytes_of(e.path());
    return files;
}

static const std::map<std::string, std::vector<uint8_t>>& presentable()
{
    // A function-local static reads the folder once, on the first call; later calls return the
    // same map, so references taken into it stay valid for the whole run.
    static const auto files = folder_files(SKARN_DEFAULT_DATA);
    return files;
}
static const std::map<std::string, std::vector<uint8_t>>& fixture()
{
    static const auto files = folder_files(SKARN_TEST_DATA);
    return files;
}

static uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    // A read that would pass the end gives 0 instead of touching memory outside the vector, so the
    // layout code can probe short files. The top byte is widened to unsigned before its shift
    // because a byte of 0x80 or more would otherwise be shifted into the sign bit of an int.
    return at + 4 <= b.size() ? b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24 : 0;
}
static uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0; }
static uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3] : 0;
}
static uint32_t be16(const std::vector<uint8_t>& b, size_t at) { return at + 2 <= b.size() ? b[at] << 8 | b[at + 1] : 0; }

// Only the name is lowered, not the tail, so callers must pass the tail in lower case:
// "OBJTEXT.BIN" matches "objtext.bin" but would never match "OBJTEXT.BIN".
static bool ends_with(const std::string& s, const char* tail)
{
    std::string lower = s;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.ends_with(tail);
}

// What one picture's file says of its layout: a bitmap's size, depth, compression and colour
// count; an IFF picture's size, planes and packing and the entries of its colour map.
struct layout {
    std::string kind;
    uint32_t width = 0, height = 0, depth = 0, compression = 0, colours = 0;
};

// Tells the kind by the leading bytes, not by the file name. Data that is neither a bitmap nor an
// IFF file comes back with an empty kind and zeros, which callers take as having no layout to
// compare.
static layout layout_of(const std::vector<uint8_t>& b)
{
    layout l;
    if (b.size() >= 54 && b[0] == 'B' && b[1] == 'M') {
        l.kind = "bitmap";
        // The header size at offset 14 picks the field positions: a 12-byte core header has 16-bit
        // sizes and no compression or colour count, while the longer headers have 32-bit sizes.
        bool core = le32(b, 14) == 12;
        l.width = core ? le16(b, 18) : le32(b, 18);
        l.height = core ? le16(b, 20) : le32(b, 22);
        l.depth = core ? le16(b, 24) : le16(b, 28);
        l.compression = core ? 0 : le32(b, 30);
        l.colours = core ? 0 : le32(b, 46);
        // A stored count of 0 stands for a full palette, so an 8-bit bitmap with 0 here is given
        // 256 colours. Deeper bitmaps keep the 0.
        if (l.depth <= 8 && l.colours == 0)
            l.colours = 1u << l.depth;
        return l;
    }
    if (b.size() >= 12 && std::memcmp(b.data(), "FORM", 4) == 0) {
        l.kind = "iff";
        // Chunks start after the 12-byte FORM header; each has a 4-byte name, a big-endian length
        // and then its data, so a field at data offset 8 is read at at + 16.
        for (size_t at = 12; at + 8 <= b.size();) {
            uint32_t n = be32(b, at + 4);
            if (std::memcmp(&b[at], "BMHD", 4) == 0) {
                l.width = be16(b, at + 8);
                l.height = be16(b, at + 10);
                l.depth = b.size() > at + 16 ? b[at + 16] : 0;
                l.compression = b.size() > at + 18 ? b[at + 18] : 0;
            } else if (std::memcmp(&b[at], "CMAP", 4) == 0) {
                l.colours = n / 3;
            }
            // Chunk data is padded to an even length that the stored length does not count: a
            // chunk of 5 bytes moves the position by 8 + 5 + 1 = 14. Without the padding the next
            // name would be read one byte early.
            at += 8 + n + (n & 1);
        }
    }
    return l;
}

// Files whose bytes are what is seen: pictures, raw textures, palettes and colour tables, the
// colour maps, the object textures and the shape libraries (whose faces name their pictures).
// Every other file is the same in both forms.
static bool is_seen(const std::string& name)
{
    return ends_with(name, ".bmp") || ends_with(name, ".lbm") || ends_with(name, ".bbm") || ends_with(name, ".raw") ||
           ends_with(name, ".pal") || ends_with(name, "objtext.bin") || ends_with(name, "3dobjs.bin") ||
           name.find("GRDCOL") != std::string::npos;
}

TEST(data_forms, have_the_same_files_and_the_same_bytes_in_every_file_that_is_no_picture)
{
    std::vector<std::string> only_one, differ;
    // The two loops cover both directions: this one finds names only the fixture has, the next
    // finds names only the presentable form has and compares the bytes of the shared ones.
    for (const auto& [name, bytes] : fixture())
        if (!presentable().count(name))
            only_one.push_back(name);
    for (const auto& [name, bytes] : presentable()) {
        auto f = fixture().find(name);
        if (f == fixture().end())
            only_one.push_back(name);
        else if (!is_seen(name) && f->second != bytes)
            differ.push_back(name);
    }
    // The message is built only when the expectation fails, so front() is reached only with a name
    // in the list.
    EXPECT_TRUE(only_one.empty()) << only_one.size() << " files in one form only, first " << only_one.front();
    EXPECT_TRUE(differ.empty()) << differ.size() << " files differ, first " << (differ.empty() ? "" : differ.front());
    // Guards against two empty or nearly empty folders, which would agree with each other and pass
    // the checks above.
    EXPECT_GT(fixture().size(), 100u);
}

TEST(data_forms, lay_out_each_picture_alike_and_keep_its_palette_within_its_limit)
{
    int32_t pictures = 0, changed = 0;
    for (const auto& [name, bytes] : presentable()) {
        if (!is_seen(name))
            continue;
        // at() throws when the fixture lacks the file, which fails this test; the test before this
        // one lists such names.
        const std::vector<uint8_t>& other = fixture().at(name);
        changed += other != bytes;
        layout p = layout_of(bytes), f = layout_of(other);
        if (ends_with(name, ".pal")) {
            // A text palette: its head and its count of colours.
            auto head = [](const std::vector<uint8_t>& b) {
                // Takes the text up to the third line break, looking at no more than 40 bytes, so
                // the colours that follow may differ while the lines before them must match.
                std::string text(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(b.size(), 40)));
                size_t third = text.find('\n', text.find('\n', text.find('\n') + 1) + 1);
                return text.substr(0, third);
            };
            EXPECT_EQ(head(bytes), head(other)) << name;
            continue;
        }
        // Seen files with no recognised header, such as raw textures, can only be held to the same
        // length.
        if (p.kind.empty()) {
            EXPECT_EQ(bytes.size(), other.size()) << name;
            continue;
        }
        pictures++;
        EXPECT_EQ(p.kind, f.kind) << name;
        EXPECT_EQ(p.width, f.width) << name;
        EXPECT_EQ(p.height, f.height) << name;
        EXPECT_EQ(p.depth, f.depth) << name;
        EXPECT_EQ(p.compression, f.compression) << name;
        if (p.kind == "iff") {
            EXPECT_EQ(p.colours, 256u) << name;
        } else if (p.depth <= 8) {
            // The palette must be addressable by the pixel depth: a 4-bit bitmap may have at most
            // 16 colours.
            EXPECT_LE(p.colours, 1u << p.depth) << name;
        }
    }
    EXPECT_GT(pictures, 100);
    // The presentable form is not the fixture form under another name.
    EXPECT_GT(changed, 100);
}

// The game's loaders read every presentable picture: the bitmaps (menu, UI, pointer, overlay
// and cloud pictures) through the bitmap decoder, the IFF pictures and JASC palettes (time-of-
// day colour tables, map palettes) through the graphics loader, the raw textures by their size
// words and OBJTEXT.BIN slot by slot.
TEST(data_forms, every_presentable_file_of_a_picture_kind_is_read_by_its_loader)
{
    file_tree user;
    platform::set_user_folder(user.root.c_str());
    register_read_only_path(SKARN_DEFAULT_DATA);
    std::map<std::string, int32_t> read;
    for (const auto& [name, bytes] : presentable()) {
        std::string game_name = name;
        // The loaders are given names with backslashes, whereas the map keys use forward slashes.
        std::replace(game_name.begin(), game_name.end(), '/', '\\');
        if (ends_with(name, ".bmp")) {
            platform::bmp_picture picture;
            const char* why = platform::decode_bmp(bytes.data(), bytes.size(), picture);
            EXPECT_EQ(why, nullptr) << name << ": " << why;
            EXPECT_EQ(static_cast<uint32_t>(picture.width), layout_of(bytes).width) << name;
            read["bitmap"]++;
        } else if (ends_with(name, ".lbm") || ends_with(name, ".bbm")) {
            uint8_t palette[768] = {};
            uint8_t* buffer = nullptr;
            int32_t w = 0, h = 0;
            // The loader allocates the pixels and hands them over through buffer, so each round
            // has to free them.
            EXPECT_EQ(load_and_allocate_graphics(game_name.c_str(), &buffer, &w, &h, 0, palette), 1) << name;
            EXPECT_EQ(static_cast<uint32_t>(w), layout_of(bytes).width) << name;
            std::free(buffer);
            read["iff"]++;
        } else if (ends_with(name, ".pal")) {
            uint8_t rgb[768];
            // The table is filled with 0xEE first, so a load that writes nothing leaves the first
            // colour at 0xEEEEEE and is caught below. It follows that no palette may really begin
            // with that colour.
            std::memset(rgb, 0xEE, sizeof rgb);
            load_JASC_palette_into_rgb_table(game_name.c_str(), rgb);
            EXPECT_NE(rgb[0] | rgb[1] << 8 | rgb[2] << 16, 0xEEEEEE) << name;
            read["palette"]++;
        } else if (ends_with(name, ".raw") && name.find("/t24/") == std::string::npos &&
                   name.find("micro") == std::string::npos) {
            uint32_t side = le32(bytes, 0);
            // One size word is followed by four bytes for each pixel of a square: side 64 needs 4
            // + 4 * 4096 = 16388 bytes. The 64-bit factor keeps a bad side from wrapping. Raw
            // files under t24 and the micro textures are skipped by the condition above.
            EXPECT_EQ(bytes.size(), 4 + 4ull * side * side) << name;
            read["raw"]++;
        } else if (ends_with(name, "objtext.bin")) {
            uint32_t slots = le32(bytes, 0);
            EXPECT_EQ(slots, static_cast<uint32_t>(datagen::object_texture_slots)) << name;
            for (uint32_t s = 0; s < slots; s++) {
                uint32_t at = le32(bytes, 4 + 4 * s);
                // An offset of 0 marks a slot without a texture. A used slot has a 24-byte head
                // with the side at its offset 4, then three bytes a pixel, all of which must end
                // inside the file.
                if (!at)
                    continue;
                uint32_t side = le32(bytes, at + 4);
                EXPECT_LE(at + 24 + 3ull * side * side, bytes.size()) << name << " slot " << s;
            }
            read["object textures"]++;
        }
    }
    // Indexing the map with a kind that was never met creates a count of 0, so a kind missing from
    // the data fails here instead of passing unnoticed.
    for (const char* kind : {"bitmap", "iff", "palette", "raw", "object textures"})
        EXPECT_GT(read[kind], 0) << kind;
}

// The presentable menu pictures use the see-through blue nowhere: a shaded picture cut to its
// palette never opens a hole.
TEST(data_forms, presentable_menu_pictures_have_no_see_through_pixel)
{
    for (const auto& [name, bytes] : presentable()) {
        if (!name.starts_with("menuscrn/") || name.find("/globe/") != std::string::npos || !ends_with(name, ".bmp"))
            continue;
        platform::bmp_picture picture;
        ASSERT_EQ(platform::decode_bmp(bytes.data(), bytes.size(), picture), nullptr) << name;
        // The test is the loose one of reads_as_key, so blues close to 0x0000FF count as well as
        // the exact colour. The mask drops the top byte of the decoded pixel.
        size_t keys = std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                    [](uint32_t c) { return datagen::reads_as_key(c & 0xFFFFFF, 0x0000FF); });
        EXPECT_EQ(keys, 0u) << name;
    }
}

TEST(quantiser, keeps_keys_and_maps_no_colour_next_to_a_key_onto_one)
{
    const std::vector<uint32_t> keys = {0x0000FF, 0x000000, 0xFFFFFF};
    datagen::picture p(64, 64);
    // Every colour within a few levels of each key, and a shaded field of many colours.
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            uint32_t c = static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | static_cast<uint32_t>((x ^ y) * 4);
            // The top 16 rows hold keys with one level moved inwards by 1 to 9: white with red
            // moved by 3 is 0xFCFFFF. Moves up to 7 still read as the key, while 8 and 9 just
            // leave it, so both sides of the limit are tried.
            if (y < 16) {
                uint32_t key = keys[static_cast<size_t>(x) % keys.size()];
                uint32_t step = static_cast<uint32_t>((x * 7 + y * 3) % 9) + 1;
                uint32_t r = key >> 16 & 0xFF, g = key >> 8 & 0xFF, b = key & 0xFF;
                auto near = [&](uint32_t v, uint32_t by) { return v > 127 ? v - by : v + by; };
                c = near(r, y % 3 == 0 ? step : 0) << 16 | near(g, y % 3 == 1 ? step : 0) << 8 | near(b, y % 3 == 2 ? step : 0);
            }
            // One row of exact keys shows that they survive unchanged.
            if (y == 20)
                c = keys[static_cast<size_t>(x) % keys.size()];
            p.set(x, y, c);
        }
    datagen::quantised_picture q = datagen::quantise(p, keys);
    EXPECT_LE(q.palette.size(), 256u);
    ASSERT_EQ(q.indices.size(), p.pixels.size());
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            uint32_t from = p.at(x, y), to = q.pixels.at(x, y);
            // The indices and the palette must rebuild the very picture returned in pixels, since
            // the checks below look only at that picture.
            ASSERT_EQ(q.palette[q.indices[static_cast<size_t>(y) * p.width + x]], to);
            bool is_key = std::find(keys.begin(), keys.end(), from) != keys.end();
            if (is_key) {
                EXPECT_EQ(to, from) << x << "," << y;
                continue;
            }
            for (uint32_t k : keys)
                EXPECT_FALSE(datagen::reads_as_key(to, k)) << std::hex << from << " became " << to;
        }
}

// Runs the generator into a fresh folder with the arguments; true when it succeeds.
static bool generate(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {SKARN_DATAGEN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so that vector must be complete before this loop
    // and outlive the spawn; adding to it later could move the strings. The list ends with a null
    // pointer.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // Waiting makes sure the output is complete before it is read. A child ended by a signal
    // counts as a failure, like a nonzero exit code.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A second run against the build's own: the same bytes in each form.
TEST(data_forms, a_second_generator_run_gives_the_same_presentable_bytes)
{
    file_tree out;
    ASSERT_TRUE(generate({out.root + "presentable"}));
    EXPECT_TRUE(folder_files(out.root + "presentable") == presentable());
}

TEST(data_forms, a_second_generator_run_gives_the_same_fixture_bytes)
{
    file_tree out;
    ASSERT_TRUE(generate({"--fixture", out.root + "fixture"}));
    EXPECT_TRUE(folder_files(out.root + "fixture") == fixture());
}
