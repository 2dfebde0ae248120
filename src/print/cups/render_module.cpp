#include "print/cups/render_module.hpp"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <system_error>

#ifndef TAGSMITH_MODULE_FROM_BIN
#error "TAGSMITH_MODULE_FROM_BIN must name the installed module's folder, from the programs' own"
#endif

namespace tagsmith {
namespace {

void append(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
}

}  // namespace

std::vector<std::string> render_module_places(const std::string& program) {
  const std::filesystem::path dir = std::filesystem::path(program).parent_path();
  return {(dir / TAGSMITH_MODULE_FROM_BIN / kRenderModuleName).lexically_normal().string(),
          (dir / kRenderModuleName).string()};
}

RenderModule::RenderModule(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) continue;
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      problem_ = place + " cannot be loaded" + (why != nullptr ? std::string(": ") + why : "");
      return;
    }
    entry_ = reinterpret_cast<Entry>(::dlsym(handle, "tagsmith_render_label_pdf"));
    raster_ = reinterpret_cast<RasterEntry>(::dlsym(handle, "tagsmith_render_label_raster"));
    if (entry_ == nullptr || raster_ == nullptr) {
      entry_ = nullptr;
      raster_ = nullptr;
      ::dlclose(handle);
      problem_ = place + " is not Tagsmith's PDF module";
    }
    return;
  }
  problem_ = std::string("Tagsmith's PDF module (") + kRenderModuleName + ") is not installed";
  if (!places.empty())
    problem_ += " in " + std::filesystem::path(places.front()).parent_path().string();
}

LabelPdf RenderModule::label_pdf(std::string_view stream) const {
  LabelPdf out;
  if (entry_ == nullptr) {
    out.error = problem_;
    return out;
  }
  std::array<char, 256> error{};
  if (entry_(stream.data(), stream.size(), append, &out.pdf, error.data(), error.size()) != 0) {
    out.pdf.clear();
    out.error = error.data();
  }
  return out;
}

LabelPdf RenderModule::label_raster(std::string_view stream, PrintFormat language, int dpi) const {
  LabelPdf out;
  if (raster_ == nullptr) {
    out.error = problem_;
    return out;
  }
  const int code = language == PrintFormat::epl    ? TAGSMITH_LANGUAGE_EPL
                   : language == PrintFormat::tspl ? TAGSMITH_LANGUAGE_TSPL
                                                   : TAGSMITH_LANGUAGE_ZPL;
  std::array<char, 256> error{};
  if (raster_(stream.data(), stream.size(), code, dpi, append, &out.pdf, error.data(),
              error.size()) != 0) {
    out.pdf.clear();
    out.error = error.data();
  }
  return out;
}

const RenderModule& render_module() {
  static const RenderModule module([] {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::vector<std::string>{} : render_module_places(self.string());
  }());
  return module;
}

}  // namespace tagsmith
