#pragma once
// The PDF module (its entry point in label_pdf_module.h, built from
// render/), opened the first time a label goes to a printer that takes
// PDF. It is installed in tagsmith/ under the library folder
// (lib/tagsmith/modules/ beside bin/), or found next to the programs in the build
// tree.
#include <string>
#include <string_view>
#include <vector>

#include "label/label_model.hpp"
#include "picture_module/label_pdf_module.h"
#include "print/print_format.hpp"

namespace tagsmith {

inline constexpr const char* kRenderModuleName = "tagsmith-pdf.so";

// Where the module is looked for, in order, for a program at `program`.
std::vector<std::string> render_module_places(const std::string& program);

struct LabelPdf {
  std::string pdf;    // the document (or the printer's bytes), when it could be drawn
  std::string error;  // otherwise why not
};

class RenderModule {
 public:
  // Opens the first of places that holds the module.
  explicit RenderModule(const std::vector<std::string>& places);
  // Stays loaded for the life of the process, as cairo's caches do.
  ~RenderModule() = default;
  RenderModule(const RenderModule&) = delete;
  RenderModule& operator=(const RenderModule&) = delete;

  bool loaded() const { return entry_ != nullptr; }
  // Why it could not be opened.
  const std::string& problem() const { return problem_; }
  LabelPdf label_pdf(const Label& label) const;
  // The label in a label printer's language (zpl, epl or tspl) at dpi.
  LabelPdf label_raster(const Label& label, PrintFormat language, int dpi) const;

 private:
  using Entry = decltype(&tagsmith_render_label_pdf);
  using RasterEntry = decltype(&tagsmith_render_label_raster);
  Entry entry_ = nullptr;
  RasterEntry raster_ = nullptr;
  std::string problem_;
};

// The module for this program, opened on first use.
const RenderModule& render_module();

}  // namespace tagsmith
