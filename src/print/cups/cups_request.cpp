/*
 * Builds and sends one IPP question and turns a reply's text attributes into plain strings. An
 * empty Ipp stands for both no reply and a refused one.
 */
#include "print/cups/cups_request.hpp"

#include <cstring>

namespace tagsmith {

std::string text_of(const CupsLibrary& lib, ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attr = lib.find_attribute(response, name, tag);
  std::string out;
  for (int i = 0; attr != nullptr && i < lib.get_count(attr); ++i) {
    const char* value = lib.get_string(attr, i, nullptr);
    // "none" is the keyword for having no reasons, so it adds nothing: a lone "none" gives an
    // empty string, while two real values come out as "a, b".
    if (value == nullptr || std::strcmp(value, "none") == 0) continue;
    if (!out.empty()) out += ", ";
    out += value;
  }
  return out;
}

Ipp ask_service(const CupsLibrary& lib, http_t* http, ipp_op_t op, const std::string& uri, int id,
                std::initializer_list<const char*> wanted) {
  ipp_t* request = lib.new_request(op);
  lib.add_string(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  if (id != 0) lib.add_integer(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  lib.add_string(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 lib.user());
  lib.add_strings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.begin());
  // cupsDoRequest frees the request itself, so only the response needs an owner.
  Ipp response(lib.do_request(http, request, "/"), IppDeleter{&lib});
  // Statuses up to this one count as success; a higher one drops the reply, attributes included.
  if (response && lib.status_code(response.get()) > IPP_STATUS_OK_CONFLICTING) response.reset();
  return response;
}

}  // namespace tagsmith
