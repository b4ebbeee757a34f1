// The program's definition of plume::geodesy(), in place of libkestravo's
// (see plume/Geodesy.h): the map code's GeographicLib calls live in a
// private shared object, loaded only by a run that draws a map or places a
// point on one. The object is looked for relative to the program itself:
// where the installation puts it (app/Paths.h), then beside the program, as
// in the build tree.
#include "app/Geodesy.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/Paths.h"
#include "plume/Geodesy.h"

namespace kestravo::plume {

namespace {

// The program's own file, links resolved: from /proc, or where /proc is not
// mounted (a chroot) from the path it was started by, which the kernel
// passes to every program.
std::string programFolder() {
    char path[PATH_MAX];
    std::string exe;
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        exe.assign(path, std::size_t(n));
    } else {
        const auto started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
        if (!started || !::realpath(started, path))
            throw GeodesyUnavailable("cannot find the program's own folder for " +
                                     std::string(kGeodesyModule));
        exe = path;
    }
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
