// The program's definition of plume::geodesy(), in place of libkestravo's
// (see plume/Geodesy.h): the map code's GeographicLib calls live in a
// private shared object, loaded only by a run that draws a map or places a
// point on one. The object is looked for relative to the program itself:
// where the installation puts it (app/Paths.h), then beside the program, as
// in the build tree.
#include "app/Geodesy.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "app/Paths.h"
#include "plume/Geodesy.h"

namespace kestravo::plume {

namespace {

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) throw GeodesyUnavailable("cannot find the program's own folder for " + std::string(kGeodesyModule));
    const std::string exe(path, std::size_t(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

const Geodesy* load() {
    const std::string folder = programFolder();
    const std::string installed = folder + kGeodesyModuleFromProgram + "/" + kGeodesyModule;
    for (const std::string& path : {installed, folder + kGeodesyModule}) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) throw GeodesyUnavailable(std::string("cannot load the map geodesy: ") + ::dlerror());
        using Entry = const Geodesy* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, kGeodesyEntry));
        if (!entry) throw GeodesyUnavailable(path + ": not the map geodesy (no " + kGeodesyEntry + ")");
        return entry();
    }
    throw GeodesyUnavailable("cannot load the map geodesy: no " + installed);
}

}  // namespace

const Geodesy& geodesy() {
    static const Geodesy* const loaded = load();
    return *loaded;
}

}  // namespace kestravo::plume
