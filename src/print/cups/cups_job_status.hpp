#pragma once
// A job's state and its printer's, asked of the print service.
#include <optional>
#include <string>

#include "print/cups/cups_library.hpp"
#include "print/cups/job_state.hpp"

namespace tagsmith {

// Empty when the service does not say.
std::optional<JobStatus> job_status(const CupsLibrary& lib, http_t* http, const std::string& uri,
                                    int id);

}  // namespace tagsmith
