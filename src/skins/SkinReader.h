#pragma once

#include "skins/Skin.h"

#include <memory>
#include <string>

// Reads a skin file (".skn", an INI file; the format is in docs/skins.md).
//
// An empty path is the plain look, given back as null. A file that cannot be
// read, is malformed, is of a newer format, holds a value that does not
// parse or a key this program does not know, or names an image that cannot
// be loaded raises ComponentError, whose text names the file and the fault.
// Nothing of a failed file is given back, so a skin is never half applied.
std::shared_ptr<const Skin> ReadSkinFile(const std::string& path);
