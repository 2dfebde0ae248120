/*
 * Finds and loads the drawing module at run time, then passes labels through its C interface and
 * collects the output in a string. Loading happens once, in the constructor; a failure is kept as
 * text and returned as the error of each later drawing call, so callers need not test for the
 * module first.
 */
#include "print/cups/render_module.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <system_error>

#ifndef TAGSMITH_MODULE_FROM_BIN
#error "TAGSMITH_MODULE_FROM_BIN must name the installed module's folder, from the programs' own"
#endif

namespace tagsmith {
namespace {

// The module's sink: `context` is the output string, and each piece is added by its length, so
// zero bytes survive.
void append(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
}

}  // namespace

std::vector<std::string> render_module_places(const std::string& program) {
  const std::filesystem::path dir = std::filesystem::path(program).parent_path();
  // Folding ".." away is done on the text alone, so the path in a message reads plainly even when
  // the folder does not exist.
  return {(dir / TAGSMITH_MODULE_FROM_BIN / kRenderModuleName).lexically_normal().string(),
          (dir / kRenderModuleName).string()};
}

RenderModule::RenderModule(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    std::error_code ec;
    // With the error code given, a place that cannot be examined is passed over instead of
    // throwing.
    if (!std::filesystem::exists(place, ec)) continue;
    // Resolving all functions now makes a missing library show up here as a message rather than in
    // the middle of a label.
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      problem_ = place + " cannot be loaded" + (why != nullptr ? std::string(": ") + why : "");
      return;
    }
    // The handle is not stored: on success nothing closes it, which keeps these two pointers
    // valid.
    entry_ = reinterpret_cast<Entry>(::dlsym(handle, "tagsmith_render_label_pdf"));
    raster_ = reinterpret_cast<RasterEntry>(::dlsym(handle, "tagsmith_render_label_raster"));
    // Both functions or neither: loaded() looks at the first alone, so half a module must not
    // count as loaded.
    if (entry_ == nullptr || raster_ == nullptr) {
      entry_ = nullptr;
      raster_ = nullptr;
      ::dlclose(handle);
      problem_ = place + " is not Tagsmith's PDF module";
    }
    return;
  }
  // Reached only when no place held a file; one that was found but failed to load has already
  // ended the search.
  problem_ = std::string("Tagsmith's PDF module (") + kRenderModuleName + ") is not installed";
  if (!places.empty())
    problem_ += " in " + std::filesystem::path(places.front()).parent_path().string();
}

namespace {

// The label as it crosses into the module: pointers into `label`, which
// outlives the call.
tagsmith_label crossing_of(const Label& label) {
  // Starts zeroed, so line slots that the label does not fill stay null with size 0.
  tagsmith_label crossing{};
  const auto put_lines = [](const LabelLines& lines, tagsmith_label_line(&into)[5]) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      into[k] = {lines[k].text.data(), lines[k].text.size(), lines[k].bytes.data(),
                 lines[k].bytes.size()};
    }
  };
  put_lines(label.from, crossing.from);
  put_lines(label.to, crossing.to);
  crossing.width = label.width;
  const GlyphSet& g = label.glyphs;
  // The module receives these by position alone, so the order is part of the interface.
  const unsigned char glyphs[9] = {g.top_left,     g.horizontal,    g.top_right,
                                   g.vertical,     g.bottom_left,   g.bottom_right,
                                   g.divider_left, g.divider_right, g.divider_fill};
  std::copy(std::begin(glyphs), std::end(glyphs), std::begin(crossing.glyphs));
  return crossing;
}

}  // namespace

LabelPdf RenderModule::label_pdf(const Label& label) const {
  LabelPdf out;
  if (entry_ == nullptr) {
    out.error = problem_;
    return out;
  }
  const tagsmith_label crossing = crossing_of(label);
  std::array<char, 256> error{};
  if (entry_(&crossing, append, &out.pdf, error.data(), error.size()) != 0) {
    // Pieces may have arrived before the failure; a partial document must not look like a result.
    out.pdf.clear();
    out.error = error.data();
  }
  return out;
}

LabelPdf RenderModule::label_raster(const Label& label, PrintFormat language, int dpi) const {
  LabelPdf out;
  if (raster_ == nullptr) {
    out.error = problem_;
    return out;
  }
  // Any format other than EPL or TSPL is drawn as ZPL, so the caller must pass a label printer's
  // language.
  const int code = language == PrintFormat::epl    ? TAGSMITH_LANGUAGE_EPL
                   : language == PrintFormat::tspl ? TAGSMITH_LANGUAGE_TSPL
                                                   : TAGSMITH_LANGUAGE_ZPL;
  const tagsmith_label crossing = crossing_of(label);
  std::array<char, 256> error{};
  // The printer's bytes are collected in the `pdf` member too.
  if (raster_(&crossing, code, dpi, append, &out.pdf, error.data(), error.size()) != 0) {
    out.pdf.clear();
    out.error = error.data();
  }
  return out;
}

const RenderModule& render_module() {
  // Built once, and a failed load is kept as well: a module installed later is seen only after a
  // restart.
  static const RenderModule module([] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the program's own path cannot be read, the empty list leads to the "not installed"
    // message without a folder.
    return ec ? std::vector<std::string>{} : render_module_places(self.string());
  }());
  return module;
}

}  // namespace tagsmith
