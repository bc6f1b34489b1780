// source/sound/bank.cpp
#include "source/sound/bank.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/sound/dsound.h"
#include "source/initpref.h"
#include "source/sound/effects.h"

namespace skarn {

// Fills the effect table's sample pointers from one bank of packed records. Setting up comes
// first, because the reader relies on the table's format field and on null sample pointers to mark
// effects that still lack bytes. Loading reads the whole bank into a temporary block, walks it
// record by record, copies each wanted sample into its own allocation and then drops the block.
// The copies belong to the effect table until the exit handler frees them.
int32_t sound_data_installed;

static const char bank_name[] = "sound\\minimal.blk";
static constexpr int32_t minimum_sample_bytes = 4;

// The table is set up before the exit handler is registered, so the handler has an initialised
// table to walk.
void initialise_sound_data()
{
    initialise_effect_table();
    register_exit(deinitialise_sound_data);
}

// Clearing the pointer after the free makes a second call harmless, since freeing null does
// nothing. It also marks the effect as empty again, which is the test read_bank uses before
// storing a record.
void deinitialise_sound_data()
{
    for (effect_record& e : effect) {
        std::free(e.sample);
        e.sample = nullptr;
        e.length = 0;
    }
}

// Builds the value byte by byte, so neither the host's byte order nor alignment matters; a record
// after an odd-length sample starts at an odd offset. The bytes 58 02 00 00 give 0x258, or 600,
// and four FF bytes give the end mark -1. The shifts are done unsigned to keep the top byte out of
// a sign bit.
static int32_t read_int32(const uint8_t* p)
{
    uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return static_cast<int32_t>(v);
}

// The offset is that of the faulty record's header, because read_bank moves on only after its
// checks have passed.
static void bank_fault(const char* what, int32_t offset)
{
    debug_log_message_long("%s: %s at byte %d; the effects read so far are kept", "\\source\\sound\\sound",
                           __LINE__, bank_name, what, offset);
}

// Gives the effect its bytes: at least four, the ones the record lacks silent.
static void store_sample(effect_record& e, const uint8_t* bytes, int32_t length)
{
    // A record of 2 bytes gets a 4-byte buffer here, and one of 0 bytes becomes 4 bytes of
    // silence.
    int32_t size = std::max(length, minimum_sample_bytes);
    uint8_t* sample = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    // The effect stays without a sample when memory runs out, and the reading goes on with the
    // next record.
    if (!sample)
        return;
    // Silence is the middle of the range: 0x80 for unsigned 8-bit samples, 0 for signed 16-bit
    // ones. Filling before the copy leaves just the bytes past the record's length silent.
    std::memset(sample, e.format == platform::sound_format_8_mono ? 0x80 : 0x00, static_cast<size_t>(size));
    std::memcpy(sample, bytes, static_cast<size_t>(length));
    e.sample = sample;
    // The length kept is the padded one, so it matches the allocation that later copies read from.
    e.length = size;
}

static void read_bank(const uint8_t* data, int32_t size)
{
    int32_t at = 0;
    for (;;) {
        // The header is checked in two steps because the end mark is a lone 4-byte number with no
        // length after it. A bank may therefore end right behind the -1, which a single 8-byte
        // check would report as cut.
        if (size - at < 4) {
            bank_fault("cut record header", at);
            return;
        }
        int32_t number = read_int32(data + at);
        if (number == -1)
            return;
        if (size - at < 8) {
            bank_fault("cut record header", at);
            return;
        }
        int32_t length = read_int32(data + at + 4);
        if (length < 0) {
            bank_fault("negative length", at);
            return;
        }
        // Compared by subtraction so that a huge length cannot overflow a sum. At least 8 bytes
        // remain here, so the right side is never negative: with size 100 and the record at 80, up
        // to 12 bytes are accepted.
        if (length > size - at - 8) {
            bank_fault("length past the end", at);
            return;
        }
        at += 8;
        // The number comes from the data, so it is checked before it indexes the table.
        if (valid_effect(number) && !effect[number].sample)
            store_sample(effect[number], data + at, length);
        // Moves on for skipped records too; otherwise their sample bytes would be read as the next
        // header. Records follow each other without padding.
        at += length;
    }
}

void load_minimal_sound_effects()
{
    // The file test comes last, so the disk is not asked when sound is off or the preference is
    // not set.
    if (sound_installed && sound_effects_minimal && file_exists(bank_name)) {
        int32_t size = 0;
        void* bank = load_variable_length_file_verbose(bank_name, &size, "\\source\\sound\\sound", __LINE__);
        if (bank)
            read_bank(static_cast<const uint8_t*>(bank), size);
        // The samples were copied out, so nothing points into the block any more. A failed load
        // arrives here as null, which free accepts.
        std::free(bank);
    }
    // Set on every path, also when the device or the preference kept the bank from being read, so
    // it does not prove that samples exist.
    sound_data_installed = 1;
}

} // namespace skarn
