// tests/support/zone_files.h
// A war zone's terrain written by a test: the post grid, the micro textures and two terrain
// textures, every post at sea level with texture 0 unless the test changes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "tests/support/file_tree.h"

namespace test_support {

struct zone_files {
    std::vector<uint8_t> posts = std::vector<uint8_t>(skarn::terrain_file_size, 0);
    std::string tertext = "2\r\nland.raw sea.raw\r\n";
    std::string micro_raw = std::string(65536, '\x03');
    size_t texture_bytes = skarn::terrain_texture_bytes;

    uint8_t* post(int32_t x, int32_t y) { return &posts[(static_cast<size_t>(x) * 257 + y) * 24]; }
    void feet(int32_t x, int32_t y, int32_t f)
    {
        post(x, y)[0] = static_cast<uint8_t>(f);
        post(x, y)[1] = static_cast<uint8_t>(f >> 8);
    }
    void crease(int32_t x, int32_t y, bool set) { post(x, y)[14] = set ? 0x40 : 0; }

    void write(const file_tree& tree) const
    {
        tree.write("zone/NVGRDPST.BIN", std::string(posts.begin(), posts.end()));
        tree.write("zone/micro.lst", "1\nmicro0.bmp\n");
        tree.write("zone/micro0.bmp", "BM");
        tree.write("zone/micro.raw", micro_raw);
        tree.write("zone/tertext.lst", tertext);
        tree.write("zone/t24/land.raw", std::string(texture_bytes, '\x40'));
        tree.write("zone/t24/sea.raw", std::string(skarn::terrain_texture_bytes, '\x20'));
    }
};

} // namespace test_support
