#pragma once
// Pages of a printer stream (the framed label, a stream from a file) as
// labels of a label printer's language: each page one label of its own
// size, drawn as the PDF draws it.
#include <string>
#include <string_view>
#include <vector>

#include "raster/languages.hpp"
#include "render/page.hpp"

namespace raster {

// Throws std::runtime_error (render::RenderError) when no page prints.
std::string pages_in_language(const std::vector<render::Page>& pages, Language language, int dpi);
std::string stream_in_language(std::string_view printer_stream, Language language, int dpi);

}  // namespace raster
