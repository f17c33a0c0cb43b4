// The one check for a name that the tools turn into a path inside a folder:
// a resource name on unpacking, the pack's name in a manifest, a page's
// preview picture. Whatever the name comes from (a manifest, a pack made
// elsewhere), it must name a file in that folder and nothing else.
#pragma once

#include <string>
#include <string_view>

// Why `name` is not a plain file name, or empty when it is: it must not be
// empty, "." or hold "..", a separator ('/', '\\', or a drive colon) or a
// control character (bytes 0 to 31 and 127).
std::string PlainNameProblem(std::string_view name);

// Whether `name` ends in `extension` (given in lower case, with its dot),
// letter case ignored: "Page.TDA" has ".tda".
bool HasExtension(std::string_view name, std::string_view extension);
