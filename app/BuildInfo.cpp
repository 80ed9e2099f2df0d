/*
 * Joins the build's version, commit and type into one line, leaving out an empty commit.
 */
#include "app/BuildInfo.h"

namespace app {

std::string VersionLine() {
    std::string line = std::string("Harbor City ") + BuildVersion() + " (";
    if (*BuildCommit()) line += std::string("commit ") + BuildCommit() + ", ";
    return line + BuildType() + ")";
}

}  // namespace app
