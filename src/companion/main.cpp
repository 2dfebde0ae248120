#include <malloc.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "companion/book_commands.hpp"
#include "companion/commands.hpp"
#include "companion/escaped_errors.hpp"
#include "companion/sheet_commands.hpp"
#include "companion/usage.hpp"

namespace {

int run(int argc, char** argv) {
  CLI::App app(
      "Tagsmith's companion: pictures of labels, before or instead of printing them, labels on "
      "sheets and rolls, and the address book and FROM header of the current directory.",
      "tagsmith");
  // Before the subcommands: each takes the help's wording and width from here.
  tagsmith::cli::set_up_help(app);
  app.set_version_flag("--version", "tagsmith (Tagsmith) " TAGSMITH_VERSION,
                       "Show the version and exit");
  app.require_subcommand(1);
  tagsmith::cli::add_render_commands(app);
  tagsmith::cli::add_book_commands(app);
  tagsmith::cli::add_stock_commands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::cerr << tagsmith::cli::explain_misuse(app, e, args) << '\n';
    return 2;
  }
  return 0;
}

}  // namespace

// Freed memory kept by the process rather than returned: a few pages' worth.
constexpr int kKeptFreeMemory = 8 << 20;

int main(int argc, char** argv) {
  // cairo frees zlib's state at the end of every PDF page; given back to
  // the kernel each time, it is faulted in again for the next page (an
  // eighth of a batch's time). The memory is kept at hand instead. The
  // mmap threshold stays at glibc's: a long PDF's growing tables are
  // mapped, not left as holes in the heap, and a label printer's picture
  // is kept from one label to the next by its rasteriser.
  ::mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
  const tagsmith::cli::EscapedErrors escaped(std::cerr);
  try {
    return run(argc, argv);
  } catch (const tagsmith::cli::Failure& e) {
    if (!e.already_reported()) std::cerr << "tagsmith: " << e.what() << '\n';
    return e.status();
  } catch (const std::exception& e) {
    // A picture that could not be made, or a library's own fault.
    std::cerr << "tagsmith: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "tagsmith: failed\n";
  }
  return 1;
}
