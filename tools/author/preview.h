// Previews: every page of a magazine as the reader shows it, drawn by the
// reader's own page view over the panel, written as PNG pictures.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

// Draws every page of every page file that the four start files lead to, in
// `path` (a pack or a folder, as for the check), into `out` as NAME-N.png.
// The count of pictures written; messages for pages that cannot be drawn go
// to `err`. False with `error` when the path cannot be read.
bool PreviewMagazine(const std::filesystem::path& path, const std::filesystem::path& out, int& written,
                     std::ostream& err, std::string& error);
