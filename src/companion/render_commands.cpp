// tagsmith render and tagsmith preview: pictures of printer streams, and
// of the label the label programs would print for an entry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "book_edits/book_files.hpp"
#include "companion/commands.hpp"
#include "companion/language_output.hpp"
#include "companion/numbers.hpp"
#include "companion/output_file.hpp"
#include "companion/sheet_commands.hpp"
#include "label/glyphs.hpp"
#include "label/label.hpp"
#include "raster/printed_pages.hpp"
#include "render/label_page.hpp"
#include "render/output.hpp"
#include "render/stream.hpp"
#include "store/datafiles.hpp"
#include "text/locale.hpp"

namespace tagsmith::cli {
namespace {

// The width above which run_preview() warns; 80 columns still pass without a word.
constexpr int kCarriageColumns = 80;

// What render and preview both take from the command line. CLI11 writes into these fields while
// parsing, so the struct has to stay in place until the callbacks have run.
struct PictureOptions {
  std::string format;
  std::string output;
  double dpi = render::kDefaultDpi;
  std::string paper = "label";
  std::vector<double> at;  // millimetres from the sheet's top left
  // Kept for its count(): dpi starts at the PNG default, so its value alone cannot tell whether
  // --dpi was given. Without this, a label printer would be handed the PNG's resolution instead of
  // its own default.
  CLI::Option* dpi_option = nullptr;
  int head_dpi() const {
    return cli::head_dpi(dpi, dpi_option != nullptr && dpi_option->count() > 0);
  }
};

void add_picture_options(CLI::App* command, PictureOptions& o) {
  command->add_option("-f,--format", o.format,
                      "pdf, png, svg, text, escp (the printer bytes), or zpl, epl or tspl (a "
                      "label printer's language)");
  command->add_option("-o,--output", o.output,
                      "File to write (standard output by default); its extension gives the "
                      "format: .pdf, .png, .svg, .txt, .prn (the printer bytes), .zpl, .epl "
                      "or .tspl");
  o.dpi_option = command
                     ->add_option("--dpi", o.dpi,
                                  "Resolution of a PNG (150 by default), or of a label "
                                  "printer: 203 (the default), 300 or 600")
                     ->default_val(render::kDefaultDpi)
                     ->check(decimal_number())
                     ->check(CLI::Range(10.0, 1200.0));
  command->add_option("--paper", o.paper, "PDF page: label (its own size), a4 or letter")
      ->default_val("label")
      ->check(CLI::IsMember({"label", "a4", "letter"}, CLI::ignore_case));
  // Takes exactly two numbers, as in --at 20,35. decimal_number() is unsigned here, so a minus is
  // refused as well as an exponent.
  command->add_option("--at", o.at, "Where the label stands on A4 or Letter: X,Y in mm")
      ->expected(2)
      ->delimiter(',')
      ->check(decimal_number())
      ->check(CLI::Range(0.0, 1000.0));
}

bool utf8_locale() {
  // A program starts in the C locale, so the environment's has to be taken up before asking about
  // UTF-8. Only LC_CTYPE changes, which leaves the decimal point of printed numbers alone.
  std::setlocale(LC_CTYPE, "");
  return text::utf8_locale();
}

render::Paper paper_named(const std::string& name) {
  if (name == "a4" || name == "A4") return render::Paper::a4;
  if (name == "letter" || name == "Letter") return render::Paper::letter;
  return render::Paper::label;
}

// To a tenth of a millimetre; `round` rounding down for a bound not to pass.
std::string millimetres(double points, double (*round)(double) = std::round) {
  char text[32];
  // For 12.38 mm, rounding gives 12.4 and std::floor gives 12.3. The %.5g drops trailing zeros, so
  // 210.0 is shown as 210.
  std::snprintf(text, sizeof text, "%.5g", round(points / render::kPointsPerMm * 10) / 10);
  return text;
}

// A label placed on A4 or Letter stays on it whole: a picture that cuts
// it off, or shows an empty page, is not what was asked for.
void check_on_paper(const std::vector<render::Page>& pages, const PictureOptions& o,
                    const render::PdfOptions& pdf) {
  if (pdf.paper == render::Paper::label) return;
  // A hundredth of a millimetre, in points, so that a label ending right at the paper's edge is
  // not refused over a rounding error.
  const double slack = 0.01 * render::kPointsPerMm;
  for (const render::Page& page : pages) {
    const render::Size own = render::page_size(page);
    const render::Size paper = render::paper_size(pdf.paper, own);
    const double left = pdf.left_mm * render::kPointsPerMm;
    const double top = pdf.top_mm * render::kPointsPerMm;
    if (left + own.width <= paper.width + slack && top + own.height <= paper.height + slack) {
      continue;
    }
    const std::string name = pdf.paper == render::Paper::a4 ? "an A4" : "a Letter";
    std::string why = "the label, " + millimetres(own.width) + " by " + millimetres(own.height) +
                      " mm, placed at " + millimetres(left) + "," + millimetres(top) +
                      " mm runs off " + name + " page (" + millimetres(paper.width) + " by " +
                      millimetres(paper.height) + " mm)";
    // Two misfits get different advice. A label that would fit elsewhere on the page is told the
    // largest X and Y: one 100 mm wide at X 120 on A4 would end at 220 of 210 mm, so X may go up
    // to 110. These bounds are rounded down, as a value rounded up could run off again. A label
    // larger than the page fits at no position.
    if (own.width <= paper.width + slack && own.height <= paper.height + slack) {
      why += "; --at takes up to " +
             millimetres(std::max(0.0, paper.width - own.width), std::floor) + "," +
             millimetres(std::max(0.0, paper.height - own.height), std::floor) + " for it";
    } else {
      why += "; it is larger than the page: leave out --paper " + o.paper;
    }
    throw Misuse(why);
  }
}

// The picture of what a stream printed.
std::string picture(const render::Interpretation& printed, Format format, const PictureOptions& o) {
  // These notices go to standard error, so that they do not mix with a picture written to standard
  // output. None of them stops the drawing.
  if (printed.cut_short) {
    std::cerr << "tagsmith: warning: the printer stream ends in the middle of a command\n";
  }
  if (printed.unknown_commands > 0) {
    std::cerr << "tagsmith: note: " << printed.unknown_commands
              << " printer command(s) that change nothing in the picture were skipped\n";
  }
  if (printed.clipped_cells > 0) {
    std::cerr << "tagsmith: warning: " << printed.clipped_cells
              << " character(s) beyond the largest page drawn (" << render::kMaxColumns
              << " columns by " << render::kMaxRows << " lines) were left out\n";
  }
  // Checked before the format is looked at, so the renderers below are not given an empty list of
  // pages.
  if (printed.pages.empty()) throw Failure("the printer stream prints nothing");
  switch (format) {
    case Format::text: return render::render_text(printed.pages, utf8_locale());
    case Format::png: return render::render_png(printed.pages, o.dpi);
    case Format::svg: return render::render_svg(printed.pages);
    case Format::pdf: {
      render::PdfOptions pdf;
      pdf.paper = paper_named(o.paper);
      // Without --at the list is empty, and PdfOptions keeps its own position.
      if (o.at.size() == 2) {
        pdf.left_mm = o.at[0];
        pdf.top_mm = o.at[1];
      }
      check_on_paper(printed.pages, o, pdf);
      return render::render_pdf(printed.pages, pdf);
    }
    case Format::zpl:
    case Format::epl:
    case Format::tspl:
      // language_of() has a value for exactly these three formats, so it can be dereferenced here;
      // a language added to the cases has to be added there too. head_dpi() may still refuse the
      // resolution with a Misuse.
      return raster::pages_in_language(printed.pages, *language_of(format), o.head_dpi());
    // Both callers deal with escp themselves before they come here, as its output is bytes and not
    // a drawing.
    case Format::escp: break;
  }
  throw Failure("the printer bytes are no picture");
}

struct RenderArgs {
  PictureOptions picture;
  std::string input;
};

// The stream is read in pieces, so that its length alone never fills
// memory: only what it prints is kept, within the interpreter's bounds.
void run_render(const RenderArgs& args) {
  // Settled before any input is read, so that a wrong -f or extension is refused at once and not
  // after a long stream.
  const Format format = choose_format(args.picture.format, args.picture.output, "render");
  if ((args.input.empty() || args.input == "-") && ::isatty(STDIN_FILENO)) {
    // Otherwise a render typed on its own just waits, saying nothing.
    std::cerr << "tagsmith: reading the printer stream from the terminal; end it with Ctrl-D "
                 "(tagsmith render FILE reads a file)\n";
  }
  // The input already is printer bytes, so it is copied unchanged and not interpreted. This path
  // holds the whole stream in memory.
  if (format == Format::escp) {
    write_output(args.picture.output, read_input(args.input), format);
    return;
  }
  render::StreamReader reader;
  // A command may be split between two pieces, so one reader takes them all, and finish() is
  // called only after the last.
  read_input(args.input, [&reader](std::string_view piece) { reader.feed(piece); });
  write_output(args.picture.output, picture(reader.finish(), format, args.picture), format);
}

// A data file the preview needs: there, a regular file, and readable.
void require_readable(const char* name) {
  // O_NONBLOCK keeps the open from hanging on a named pipe that nobody writes to; the fstat below
  // then refuses it for not being a regular file.
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    throw Failure(std::string("cannot read ") + name +
                  " in the current directory: " + std::strerror(errno));
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) throw Failure(std::string("cannot read ") + name + ": it is not a regular file");
}

// The parser fills entries and single. The preview callback sets entry and copies, and only when
// one label is drawn without sheets.
struct PreviewArgs {
  PictureOptions picture;
  std::vector<int> entries;  // several only onto sheets
  int entry = 0;
  bool single = false;
  int copies = 1;
};

// The label the label programs print for entry N (1-based, as the address
// list numbers it), built by their own code.
Label entry_label(int entry, bool single) {
  // A missing header is only warned about and the label is still made, but a header that is there
  // and cannot be read stops the preview.
  if (const auto warning = book::missing_header()) {
    std::cerr << "tagsmith: warning: " << *warning << '\n';
  } else {
    require_readable(kHeaderFile);
  }
  require_readable(kAddressFile);
  auto addresses = std::make_unique<AddressRecord[]>(kTableSlots);
  // Starts out zeroed, so the header has defined contents even when there is no file to load.
  AddressRecord header{};
  const HeaderLoad header_load = load_header(&header);
  const AddressLoad load = load_addresses(addresses.get());
  // Read without its lock, a file might be half a save: not drawn.
  for (const auto& [file, unlocked] :
       {std::pair{kHeaderFile, header_load.unlocked}, std::pair{kAddressFile, load.unlocked}}) {
    if (!unlocked.empty()) throw Failure(std::string(file) + " was not read: " + unlocked);
  }
  const int total = load.last_index;
  if (load.cut) {
    std::cerr << "tagsmith: warning: " << kAddressFile << " holds more than " << kMaxRecords
              << " entries; the rest are not read\n";
  }
  // last_index counts from 0 and the user from 1: with a last index of 4, entries 1 to 5 exist,
  // and entry 5 is looked up as index 4 below.
  if (entry < 1 || entry > total + 1) {
    throw Failure("there is no entry " + std::to_string(entry) + " in " + kAddressFile +
                  " (entries 1 to " + std::to_string(total + 1) + ")");
  }
  return label_of(single ? single_line_glyphs : double_line_glyphs, addresses.get(), header,
                  entry - 1);
}

void run_preview(const PreviewArgs& args) {
  const Format format = choose_format(args.picture.format, args.picture.output, "preview");
  const Label label = entry_label(args.entry, args.single);
  // Every copy is drawn, as it would be printed: a page each.
  render::Interpretation drawn;
  // At least one page is made: front() below needs it, and a negative count turned into size_t
  // would be enormous.
  drawn.pages.assign(static_cast<std::size_t>(std::max(args.copies, 1)), render::label_page(label));
  if (const int columns = drawn.pages.front().columns(); columns > kCarriageColumns) {
    std::cerr << "tagsmith: warning: the label is " << columns
              << " columns wide; an 80-column printer cuts it off or wraps it\n";
  }
  std::string bytes;
  if (format == Format::escp) {
    // Printer bytes skip picture(); the label's bytes are simply repeated, once for each copy.
    for (int c = 0; c < args.copies; ++c) bytes += escp_bytes(label);
  } else {
    bytes = picture(drawn, format, args.picture);
  }
  write_output(args.picture.output, bytes, format);
}

}  // namespace

void add_render_commands(CLI::App& app) {
  // The options outlive this function through the callback, which holds its own shared_ptr. CLI11
  // keeps references to the fields and writes to them later, during the parse.
  auto render_args = std::make_shared<RenderArgs>();
  CLI::App* render = app.add_subcommand(
      "render", "Draws a printer stream (the bytes tagsmt32 prints) as PDF, PNG, SVG or text");
  add_picture_options(render, render_args->picture);
  render->add_option("FILE", render_args->input,
                     "Printer stream to read (standard input by default)");
  render->callback([render_args] { run_render(*render_args); });

  auto preview_args = std::make_shared<PreviewArgs>();
  CLI::App* preview = app.add_subcommand(
      "preview", "Shows the label of entry N of add.dta, with header.dta, as tagsmt32 prints it");
  preview
      ->add_option("N", preview_args->entries,
                   "Entry number, as the address list numbers it (several with --stock)")
      ->check(whole_number());
  preview->add_flag("--single", preview_args->single, "Single-line frame, as tagsmt3 prints it");
  add_picture_options(preview, preview_args->picture);
  const auto sheet = add_sheet_options(preview, true);
  // Runs inside app.parse(), once the options are known. With sheet options the whole list of
  // entries goes to preview_sheets(); otherwise exactly one entry goes to run_preview().
  preview->callback([preview_args, sheet] {
    if (sheet->wants_sheets()) {
      const PictureOptions& p = preview_args->picture;
      const int status = preview_sheets(preview_args->entries, preview_args->single, *sheet,
                                        {p.format, p.output, p.dpi, p.dpi_option->count() > 0});
      // The status is carried out as a Failure already reported, so main() returns it without
      // printing a second message.
      if (status != 0) throw Failure::reported(status);
      return;
    }
    // How many entries are allowed depends on the sheet options, so it can be checked only here;
    // no entry at all is refused too. A ValidationError is one of CLI11's parse errors, so run()
    // explains it like any other misuse and returns 2.
    if (preview_args->entries.size() != 1) {
      throw CLI::ValidationError("N", "give one entry number (several go on sheets, with --stock)");
    }
    preview_args->entry = preview_args->entries.front();
    preview_args->copies = sheet->copies;
    run_preview(*preview_args);
  });
}

}  // namespace tagsmith::cli
