#pragma once
// One question to the print service about a printer or a job.
#include <initializer_list>
#include <memory>
#include <string>

#include "print/cups/cups_library.hpp"

namespace tagsmith {

struct IppDeleter {
  const CupsLibrary* lib;
  void operator()(ipp_t* ipp) const { lib->ipp_delete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// The answer, or empty when the service gave none or refused.
Ipp ask_service(const CupsLibrary& lib, http_t* http, ipp_op_t op, const std::string& uri, int id,
                std::initializer_list<const char*> wanted);

// The values of a text attribute, "none" left out, joined by ", ".
std::string text_of(const CupsLibrary& lib, ipp_t* response, const char* name, ipp_tag_t tag);

}  // namespace tagsmith
