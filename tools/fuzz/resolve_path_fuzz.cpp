// tools/fuzz/resolve_path_fuzz.cpp
// Names of any spelling resolved under a small tree: a result always lies under the root,
// names no component that climbs, and exists when it was resolved for reading.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tools/fuzz/data_folder.h"

namespace {

// Resolves one fuzzed name against several roots and aborts if a result leaves its root. The tree
// is built once, on first use, with folders and files that differ only in case, so that a name can
// have more than one near match. The entry point passes the name to check, for reading and for
// writing.
const std::string& tree()
{
    static std::string root = [] {
        std::string r = fuzz_data_folder() + "tree/";
        for (const char* folder : {"", "Data", "data", "Data/Sub", "DATA/Deep", "Data/Sub/x"})
            mkdir((r + folder).c_str(), 0755);
        for (const char* file : {"FILE.TXT", "file.txt", "Data/Sub/Pic.BMP", "Data/a b", "Data/..x"})
            fuzz_write_file(r + file, nullptr, 0);
        return r;
    }();
    return root;
}

void check(const std::string& root, const std::string& name, bool for_writing)
{
    std::string path;
    if (!platform::resolve_path(root.c_str(), name.c_str(), for_writing, path))
        return;
    std::string base = root;
    if (!base.empty() && base.back() != '/')
        base += '/';
    if (path == base || (base.empty() && path == "."))
        return;
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0)
        std::abort();
    std::string rest = path.substr(base.size());
    size_t start = 0;
    // The <= lets a trailing slash show up as an empty last part: "Data/" gives "Data", then "" at
    // start 5, and aborts. Whole parts are compared, so a file called "..x" is allowed.
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(start, end - start);
        if (part == ".." || part == "." || part.empty())
            std::abort();
        start = end + 1;
    }
    struct stat st;
    if (!for_writing && stat(path.c_str(), &st) != 0)
        std::abort();
    char real[PATH_MAX];
    // The text test above cannot see symbolic links, so the real locations are compared too; a
    // path for writing need not exist yet and is left out.
    if (!for_writing && realpath(path.c_str(), real)) {
        std::string r = real;
        char real_base[PATH_MAX];
        if (realpath(base.c_str(), real_base) && r.compare(0, std::strlen(real_base), real_base) != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = tree();
    std::string name(reinterpret_cast<const char*>(data), size);
    name.resize(std::strlen(name.c_str()));
    check(root, name, false);
    check(root, name, true);
    // The root without its slash, and a root deeper in the tree.
    check(root.substr(0, root.size() - 1), name, false);
    check(root + "Data/Sub", name, true);
    return 0;
}
