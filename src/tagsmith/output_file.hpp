#pragma once
// What the companion reads and writes: whole files, or the standard streams.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith::cli {

enum class Format { text, pdf, png, svg, escp };

// A format's name as -f takes it; nullopt for an unknown name.
std::optional<Format> format_named(std::string_view name);
// The format a file name's extension stands for.
std::optional<Format> format_of_file(std::string_view path);
// The format from -f, else from -o's extension, else text. Throws Failure
// when -o's extension says nothing.
Format choose_format(const std::string& format_option, const std::string& output);

// All of a file, or of standard input when path is empty or "-".
std::string read_input(const std::string& path);
// The same in pieces as they are read, each handed to `take` (which may
// throw): a stream of any length in little memory.
void read_input(const std::string& path, const std::function<void(std::string_view)>& take);
// Writes bytes to the file, or to standard output when path is empty or
// "-". Refuses to send a binary format to a terminal.
void write_output(const std::string& path, const std::string& bytes, Format format);

}  // namespace tagsmith::cli
