// library/direct3d/texture.cpp
#include "library/direct3d/texture.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/debug/debug.h"
#include "library/direct3d/bitmap.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/dderror.h"
#include "library/os/file.h"

namespace skarn {

// Fills numbered texture slots from files or from memory, and records which pixel formats the
// device offers. FindTextureFormat has to run first, because its callback stores the formats that
// the loaders later create their textures in. An adder then takes the lowest free slot, fill_slot
// clears it and gives it a type, and a loader creates the device texture and fills it. The type
// byte is the state they share: it selects the pixel format and also tells a used slot from a free
// one. Failures go to the fatal log, while callers see a slot index or -1.
static const char texture_source[] = "\\library\\direct3d\\texture";

// Chosen by FindTextureFormat and handed out by FillInTextureFormat for texture_cloud, so no cloud
// slot can be made before that choice.
dd_pixel_format cloud_format;
int32_t mip_mapping;
int32_t alpha_texture_threshold1;
int32_t alpha_texture_threshold2;

// The value is just stored; make_texture creates its textures without consulting it.
void SetMipMappingStatus(int32_t on) { mip_mapping = on; }

// ---- The stash ------------------------------------------------------------------------------------

TextureStash* CreateTextureStash(int32_t capacity)
{
    TextureStash* stash = new (std::nothrow) TextureStash{};
    if (!stash) {
        debug_log_fatal_long("Cannot make space for TextureStash", texture_source, __LINE__);
        return nullptr;
    }
    // A negative capacity allocates an empty array, and the loops over the slots then run zero
    // times.
    stash->slots = new (std::nothrow) Gtex[static_cast<size_t>(capacity > 0 ? capacity : 0)]();
    if (!stash->slots) {
        delete stash;
        debug_log_fatal_long("Cannot make space for Gtex", texture_source, __LINE__);
        return nullptr;
    }
    stash->capacity = capacity;
    // The zeroed type byte equals texture_8bit_palettised, which counts as in use, so each slot
    // must be marked free before free_slot can find it.
    for (int32_t i = 0; i < capacity; i++)
        stash->slots[i].type = texture_slot_free;
    return stash;
}

void DestroyTextureStash(TextureStash* stash)
{
    if (!stash)
        return;
    // One release a slot is enough, because make_texture puts the same id in surface, texture and
    // texture_in_use.
    for (int32_t i = 0; i < stash->capacity; i++)
        if (stash->slots[i].type != texture_slot_free)
            platform::release_texture(stash->slots[i].texture);
    delete[] stash->slots;
    delete stash;
}

// The display error of a failed device call, for the messages that name one.
static int32_t display_error_of(int32_t device_result)
{
    switch (device_result) {
    case platform::device_error_invalid_params: return platform::display_error_invalid_params;
    case platform::device_error_unsupported: return dderr_unsupported;
    case platform::device_error_out_of_memory: return platform::display_error_out_of_memory;
    default: return platform::display_error_generic;
    }
}

// The first free slot; fatal when all are in use.
static int32_t free_slot(TextureStash* stash)
{
    // The scan starts at 0 each time, so a slot freed by D3DUnshareTexture is handed out again
    // before higher ones. Indices are therefore not in order of creation.
    for (int32_t i = 0; i < stash->capacity; i++)
        if (stash->slots[i].type == texture_slot_free)
            return i;
    debug_log_fatal_long(" Run over maximum number textures ", texture_source, __LINE__);
    return -1;
}

static Gtex& fill_slot(TextureStash* stash, int32_t index, int32_t type, const char* name)
{
    Gtex& t = stash->slots[index];
    // Clearing the whole slot drops the ids, size and wrap flag of its former texture. Values such
    // as wrap and size must be set after this call.
    t = Gtex{};
    t.type = static_cast<uint8_t>(type);
    // Names are cut to the slot's length.
    size_t length = strnlen(name, sizeof t.name - 1);
    // The 18-byte field keeps 17 characters and a zero, so "3ddata\circle2.raw", 18 characters
    // long, is stored without its final w. Loaders must open the caller's name, not this copy.
    std::memcpy(t.name, name, length);
    t.name[length] = 0;
    return t;
}

// A texture of the size in the slot's format, set in all three places drawing may take it from.
static int32_t make_texture(Gtex& slot, int32_t width, int32_t height, const dd_pixel_format& f)
{
    // Flags are translated one by one because the two structures have their own flag constants.
    // from_device does the reverse, so a flag added here needs its counterpart there.
    platform::pixel_format format{};
    if (f.flags & dd_pf_rgb)
        format.flags |= platform::pixel_format_rgb;
    if (f.flags & dd_pf_alpha_pixels)
        format.flags |= platform::pixel_format_alpha_pixels;
    if (f.flags & dd_pf_palette_indexed8)
        format.flags |= platform::pixel_format_palette_indexed_8;
    format.bit_count = f.bit_count;
    format.red_mask = f.red_mask;
    format.green_mask = f.green_mask;
    format.blue_mask = f.blue_mask;
    format.alpha_mask = f.alpha_mask;
    platform::texture_id id = 0;
    int32_t result = platform::create_texture(width, height, format, &id);
    if (result != platform::device_ok)
        return result;
    // The ids are written only on success; after a failure they keep the zeros from fill_slot.
    slot.surface = id;
    slot.texture = id;
    slot.texture_in_use = id;
    return platform::device_ok;
}

static platform::texture_lock lock_or_stop(platform::texture_id texture, const char* detail)
{
    platform::texture_lock lock{};
    int32_t result = platform::lock_texture(texture, &lock);
    if (result != platform::device_ok)
        debug_log_fatal_long("DD Error %s (%s) ", texture_source, __LINE__, detail,
                             DDErrorString(display_error_of(result)));
    return lock;
}

static void unlock_or_stop(platform::texture_id texture, const char* detail)
{
    int32_t result = platform::unlock_texture(texture);
    if (result != platform::device_ok)
        debug_log_fatal_long("DD Error %s (%s) ", texture_source, __LINE__, detail,
                             DDErrorString(display_error_of(result)));
}

static uint8_t* texel_row(const platform::texture_lock& lock, int32_t y)
{
    // The pitch is added to a byte pointer before any cast to a texel type. Rows may be padded, so
    // the distance between them must come from the lock and not from the width.
    return static_cast<uint8_t*>(lock.memory) + static_cast<size_t>(y) * lock.pitch;
}

// ---- Loaders --------------------------------------------------------------------------------------

static pbitmap* load_picture_or_stop(const char* file)
{
    pbitmap* b = LoadPBitmap(file);
    if (!b)
        debug_log_fatal_long("Unable to load bitmap texture %s.", texture_source, __LINE__, file);
    return b;
}

static void LoadTexture(Gtex& slot, const char* file)
{
    pbitmap* b = load_picture_or_stop(file);
    if (!b)
        return;
    // Only the width is recorded, although the texture is made with the bitmap's own height.
    slot.size = b->width;
    dd_pixel_format f = slot.type == texture_8bit_palettised ? *DDGetPF8Pal() : *DDGetPF16();
    int32_t result = make_texture(slot, b->width, b->height, f);
    if (result != platform::device_ok) {
        // The bitmap is released before the fatal report, and again on the normal path below, so
        // each way out after loading frees it once.
        DestroyPBitmap(b);
        debug_log_fatal_long("DD Error %s (%s) ", texture_source, __LINE__, "Create bitmap texture",
                             DDErrorString(display_error_of(result)));
        return;
    }
    CopyBitmapToSurface(b, slot.surface);
    DestroyPBitmap(b);
}

static uint32_t le32(const uint8_t* p)
{
    // Building the word from bytes gives the same result on any host byte order and needs no
    // alignment: 00 01 00 00 reads as 256.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
         | static_cast<uint32_t>(p[3]) << 24;
}

// Raw alpha files: a size word, then size x size texel words, rows top to bottom. A file that is
// cut short or names a size the device cannot hold is refused whole.
static void LoadAlphaTexture(Gtex& slot, const char* file)
{
    int32_t length = 0;
    void* data = file_exists(file) ? load_variable_length_file_verbose(file, &length, texture_source, __LINE__)
                                   : nullptr;
    if (!data) {
        debug_log_fatal_long("Unable to open alpha texture file %s", texture_source, __LINE__, file);
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // A file too short for the size word yields 0 and fails the check below. A word with its top
    // bit set turns negative and fails there too.
    int32_t size = length >= 4 ? static_cast<int32_t>(le32(bytes)) : 0;
    // Worked out in 64 bits so that a huge size cannot wrap round to a small need. A size of 256
    // needs 4 + 4 * 65536 = 262148 bytes; extra bytes after that are accepted and ignored.
    uint64_t needed = size >= 1 ? 4 + 4 * static_cast<uint64_t>(size) * static_cast<uint64_t>(size) : 0;
    if (size < 1 || size > 4096 || needed > static_cast<uint64_t>(length)) {
        std::free(data);
        debug_log_fatal_long("Alpha texture file %s is cut short or malformed", texture_source, __LINE__, file);
        return;
    }
    slot.size = size;
    dd_pixel_format f = FillInTextureFormat(slot.type == texture_16bit_alpha   ? texture_16bit_alpha
                                            : slot.type == texture_32bit_argb ? texture_32bit_argb
                                                                              : texture_16bit_masked);
    if (make_texture(slot, size, size, f) != platform::device_ok) {
        std::free(data);
        debug_log_fatal_long("D3D Error %s ", texture_source, __LINE__, "Create alpha texture");
        return;
    }
    // CopyAlphaBitmapToSurface: the low 16 bits of each word (the whole word for 32-bit texels).
    platform::texture_lock lock = lock_or_stop(slot.surface, "Cannot lock texture surface");
    const uint8_t* texel = bytes + 4;
    for (int32_t y = 0; y < size; y++) {
        uint8_t* row = texel_row(lock, y);
        for (int32_t x = 0; x < size; x++, texel += 4) {
            uint32_t v = le32(texel);
            // The locked format decides how wide a texel is written, while the source always
            // advances four bytes. For 16-bit texels the word 0x1234F00F is stored as 0xF00F, so
            // the file must already hold the bits in the device's layout.
            if (lock.format == platform::texture_format::a8r8g8b8)
                reinterpret_cast<uint32_t*>(row)[x] = v;
            else
                reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
        }
    }
    unlock_or_stop(slot.surface, "Cannot unlock texture surface");
    std::free(data);
}

// Cloud pictures: grey levels become texels whose alpha is the level. Palettised cloud formats
// are never offered, so a picture always goes into 32-bit or 4-4-4-4 texels.
static void LoadNewTexture(Gtex& slot, const char* file)
{
    pbitmap* b = load_picture_or_stop(file);
    if (!b)
        return;
    slot.size = b->width;
    int32_t result = make_texture(slot, b->width, b->height, FillInTextureFormat(slot.type));
    if (result != platform::device_ok) {
        DestroyPBitmap(b);
        debug_log_fatal_long("DD Error %s (%s) ", texture_source, __LINE__, "Create cloud texture",
                             DDErrorString(display_error_of(result)));
        return;
    }
    platform::texture_lock lock = lock_or_stop(slot.surface, "Cannot lock scratch surface");
    // The size x size square, cut to the picture where it is not as tall as it is wide.
    int32_t rows = std::min(b->width, b->height);
    for (int32_t y = 0; y < rows; y++) {
        const uint32_t* src = b->pixels.data() + static_cast<size_t>(y) * b->width;
        uint8_t* row = texel_row(lock, y);
        for (int32_t x = 0; x < b->width; x++) {
            // Red stands for the grey level. Level 0x80 gives 0x80808080 in 32 bits; in 4-4-4-4 it
            // is cut to 8, and multiplying by 0x1111 repeats that digit in all four channels as
            // 0x8888. Any other locked format leaves the row unwritten.
            uint32_t red = src[x] >> 16 & 0xFF;
            if (lock.format == platform::texture_format::a8r8g8b8)
                reinterpret_cast<uint32_t*>(row)[x] = red << 24 | (src[x] & 0xFFFFFF);
            else if (lock.format == platform::texture_format::a4r4g4b4)
                reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>((red >> 4) * 0x1111);
        }
    }
    unlock_or_stop(slot.surface, "Cannot unlock scratch surface");
    DestroyPBitmap(b);
}

// ---- Adders ---------------------------------------------------------------------------------------

static int32_t add_from_file(TextureStash* stash, const char* name, int32_t flag, int32_t type,
                             void (*load)(Gtex&, const char*))
{
    if (!stash || !name)
        return -1;
    int32_t index = free_slot(stash);
    if (index < 0)
        return -1;
    // The type must be in the slot before the loader runs, since the loaders choose their pixel
    // format from it.
    Gtex& slot = fill_slot(stash, index, type, name);
    slot.wrap = flag == 0 ? 1 : 0;
    // Loaders return nothing and report trouble through the fatal log, so the index returned below
    // says which slot was taken, not how the load went.
    load(slot, name);
    return index;
}

static void need_alpha_format()
{
    if (!DDFound16RGBA())
        debug_log_fatal_long("Adding an alpha texture.  No Alpha texture format found!", texture_source, __LINE__);
}

int32_t AddTextureToStash(TextureStash* stash, const char* name, int32_t flag)
{
    return add_from_file(stash, name, flag, texture_16bit_rgb, LoadTexture);
}

int32_t AddMultiTextureToStash(TextureStash* stash, const char* name, int32_t flag)
{
    return AddTextureToStash(stash, name, flag);
}

int32_t AddAlphaTextureToStash(TextureStash* stash, const char* name, int32_t flag)
{
    // Tested before need_alpha_format, so that a missing stash gives a quiet -1 instead of a fatal
    // message about the format.
    if (!stash)
        return -1;
    need_alpha_format();
    return add_from_file(stash, name, flag, texture_16bit_alpha, LoadAlphaTexture);
}

// The 4-4-4-4 format is asked for here too, though the texels are 1-5-5-5.
int32_t AddMaskedTextureToStash(TextureStash* stash, const char* name, int32_t flag)
{
    if (!stash)
        return -1;
    need_alpha_format();
    return add_from_file(stash, name, flag, texture_16bit_masked, LoadAlphaTexture);
}

int32_t AddNewTextureToStash(TextureStash* stash, const char* name, int32_t, int32_t flag, int32_t type)
{
    // The type comes from the caller here, and LoadNewTexture passes it to FillInTextureFormat,
    // which is fatal for a type it does not know.
    return add_from_file(stash, name, flag, type, LoadNewTexture);
}

// ---- Textures from memory -------------------------------------------------------------------------

static int32_t share_counter;
// Counted apart from share_counter, so a shared and a created texture can both be named "UNMD: 0".
// The names do not identify a slot; the index does.
static int32_t create_counter;

static uint16_t DoCopy24MTo16BitM(uint32_t r, uint32_t g, uint32_t b)
{
    // Only exact black becomes the texel with a clear alpha bit. A colour of 1, 1, 1 also loses
    // its low bits but gives 0x8000, black with the alpha bit set.
    if (r == 0 && g == 0 && b == 0)
        return 0;
    // Each channel keeps its top five bits under the alpha bit: 255, 128, 8 becomes 31, 16, 1 and
    // packs to 0xFE01.
    return static_cast<uint16_t>(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

// The slot's texture of the type, square; fatal with the display's reason when it cannot be made.
static void CreateNewTextureSurface(Gtex& slot, int32_t size)
{
    int32_t result = make_texture(slot, size, size, FillInTextureFormat(slot.type));
    if (result != platform::device_ok)
        DDError(display_error_of(result));
}

static void CopyNewTextureToSurface(const uint8_t* pixels, Gtex& slot, int32_t size)
{
    // This changes only the wording of the error messages; the texels are written through the same
    // lock for every type.
    bool through_dc = slot.type == texture_16bit_rgb;
    // Types are checked before the lock, so the early return leaves nothing locked. The 4-4-4-4
    // and 32-bit types are refused because three source bytes carry no alpha.
    if (slot.type != texture_8bit_palettised && slot.type != texture_cloud && slot.type != texture_16bit_rgb
        && slot.type != texture_16bit_masked) {
        debug_log_fatal_long("Unknown Texture Format", texture_source, __LINE__);
        return;
    }
    platform::texture_lock lock =
        lock_or_stop(slot.surface, through_dc ? "Cannot get surface DC" : "Cannot lock scratch surface");
    for (int32_t y = 0; y < size; y++) {
        // Source rows are packed without padding, unlike the locked rows: with size 64, row 2
        // starts at byte 384.
        const uint8_t* src = pixels + static_cast<size_t>(y) * size * 3;
        uint8_t* row = texel_row(lock, y);
        for (int32_t x = 0; x < size; x++, src += 3) {
            if (slot.type == texture_16bit_rgb)
                reinterpret_cast<uint16_t*>(row)[x] = GetInitRGBColourTex(src[0], src[1], src[2]);
            else if (slot.type == texture_16bit_masked)
                reinterpret_cast<uint16_t*>(row)[x] = DoCopy24MTo16BitM(src[0], src[1], src[2]);
            else
                row[x] = src[0];    // DoCopy8Bit: one byte a texel
        }
    }
    unlock_or_stop(slot.surface, through_dc ? "Cannot release surface DC" : "Cannot unlock scratch surface");
}

// A square texture from memory in the texture device's stash, named by the running counter;
// the slot index, or -1 without a stash.
static int32_t add_unnamed(int32_t type, int32_t size, int32_t& counter)
{
    TextureStash* stash = DDGetTexTextures();
    if (!stash || size < 1)
        return -1;
    int32_t index = free_slot(stash);
    if (index < 0)
        return -1;
    char name[32];
    // The counter moves on only once a slot has been found. Even a ten-digit number gives 16
    // characters, which fits the 17 that fill_slot keeps.
    std::snprintf(name, sizeof name, "UNMD: %d", counter++);
    Gtex& slot = fill_slot(stash, index, type, name);
    slot.size = size;
    CreateNewTextureSurface(slot, size);
    return index;
}

int32_t D3DNewShareTexture(int32_t type, int32_t size, const uint8_t* pixels, int32_t& slot_word)
{
    // Set first so that every early return leaves -1 in the word. An index already held there is
    // lost without its slot being released, so D3DUnshareTexture must be called before the word is
    // reused.
    slot_word = -1;
    if (!pixels)
        return -1;
    int32_t index = add_unnamed(type, size, share_counter);
    if (index < 0)
        return -1;
    // The stash is fetched again without a null test because add_unnamed returns an index only
    // when it exists.
    CopyNewTextureToSurface(pixels, DDGetTexTextures()->slots[index], size);
    slot_word = index;
    return index;
}

void D3DUnshareTexture(int32_t& slot_word)
{
    TextureStash* stash = DDGetTexTextures();
    int32_t index = slot_word;
    // The word no longer names the slot, which the next adder may hand to another texture.
    slot_word = -1;
    // A word of -1, an index outside the stash or a slot already free ends here, so a second call
    // with the same word does nothing.
    if (!stash || index < 0 || index >= stash->capacity || stash->slots[index].type == texture_slot_free)
        return;
    Gtex& slot = stash->slots[index];
    // Only the type marks the slot as free; its name, size and ids stay until fill_slot clears
    // them for the next texture.
    slot.type = texture_slot_free;
    platform::release_texture(slot.texture);
    stash->shared--;
}

int32_t D3DCreateTexture(int32_t size, int32_t type)
{
    // No texels are written here, so the caller has to fill the texture before its contents mean
    // anything.
    return add_unnamed(type, size, create_counter);
}

// ---- Formats --------------------------------------------------------------------------------------

static dd_pixel_format from_device(const platform::pixel_format& f)
{
    dd_pixel_format d{};
    d.size = sizeof d;
    if (f.flags & platform::pixel_format_rgb)
        d.flags |= dd_pf_rgb;
    if (f.flags & platform::pixel_format_alpha_pixels)
        d.flags |= dd_pf_alpha_pixels;
    if (f.flags & platform::pixel_format_palette_indexed_8)
        d.flags |= dd_pf_palette_indexed8;
    d.bit_count = f.bit_count;
    d.red_mask = f.red_mask;
    d.green_mask = f.green_mask;
    d.blue_mask = f.blue_mask;
    d.alpha_mask = f.alpha_mask;
    return d;
}

int TextureFormatCallback(const platform::pixel_format* format, void*)
{
    // One getter is tested on behalf of them all; the branches below write through the others
    // without a test.
    if (!format || !DDGetPF16())
        return 0;   // no texture device to record them in
    dd_pixel_format f = from_device(*format);
    bool alpha = (f.flags & dd_pf_alpha_pixels) != 0;
    // The first matching branch takes the format, and one that fits none is skipped. Each branch
    // stores the format and sets its found flag together, and FindTextureFormat relies on the flag
    // before reading the format. When several formats match one branch, the last one offered
    // stays.
    if (f.flags & dd_pf_palette_indexed8) {
        *DDGetPF8Pal() = f;
        DDSetFound8Pal();
    } else if (f.bit_count == 16 && alpha && f.alpha_mask == 0x8000) {
        *DDGetPF16m() = f;
        DDSetFound16RGBM();
    } else if (f.bit_count == 16 && f.alpha_mask == 0xF000) {
        *DDGetPF16a() = f;
        DDSetFound16RGBA();
    } else if (f.bit_count == 16 && !alpha && f.blue_mask == 0x1F) {
        *DDGetPF16() = f;
        // The blue mask 0x1F fits both 5-6-5 and 5-5-5 layouts, so code that packs these texels
        // cannot assume the width of green.
        DDSetFound16RGB();
    } else if (f.bit_count == 32 && alpha && f.alpha_mask == 0xFF000000u) {
        *DDGetPF32a() = f;
        DDSetFound32RGBA();
    }
    return 1;
}

void FindTextureFormat()
{
    if (platform::enumerate_texture_formats(TextureFormatCallback, nullptr) != platform::device_ok)
        debug_log_fatal_long("D3D Error %s ", texture_source, __LINE__, "Enumerate texture formats");
    // The order is the preference: eight bits of alpha first, then palettes if the device supports
    // alpha in them, then 4-4-4-4. A device with palettes but no paletted alpha falls through to
    // the last. The 1-5-5-5 format is not considered, as one alpha bit cannot hold a grey level.
    if (DDFound32RGBA())
        cloud_format = *DDGetPF32a();
    else if (DDFound8Pal() && DeviceHasPalettedAlpha())
        cloud_format = *DDGetPF8Pal();
    else if (DDFound16RGBA())
        cloud_format = *DDGetPF16a();
    else
        debug_log_fatal_long("Give me a break with the texutres ok?", texture_source, __LINE__);
}

dd_pixel_format FillInTextureFormat(int32_t type)
{
    // The found flags are not consulted here, so a format the device never offered comes back as
    // whatever its record holds. Callers get a copy and may change it freely.
    switch (type) {
    case texture_8bit_palettised: return *DDGetPF8Pal();
    case texture_cloud: return cloud_format;
    case texture_16bit_rgb: return *DDGetPF16();
    case texture_16bit_alpha: return *DDGetPF16a();
    case texture_16bit_masked: return *DDGetPF16m();
    case texture_32bit_argb: return *DDGetPF32a();
    default: break;
    }
    debug_log_fatal_long("Unknown Skarn texture format", texture_source, __LINE__);
    return dd_pixel_format{};
}

} // namespace skarn
