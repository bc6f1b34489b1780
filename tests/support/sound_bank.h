// tests/support/sound_bank.h
// Sample-bank records written by hand, for the loader's fault cases.
#pragma once
#include <cstdint>
#include <string>

inline std::string bank_word(int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    std::string s;
    for (int i = 0; i < 4; i++)
        s += static_cast<char>((u >> (8 * i)) & 0xFF);
    return s;
}

inline std::string bank_record(int32_t effect, const std::string& bytes)
{
    return bank_word(effect) + bank_word(static_cast<int32_t>(bytes.size())) + bytes;
}

inline std::string bank_end()
{
    return bank_word(-1);
}
