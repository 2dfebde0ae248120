#pragma once

namespace CLI {
class App;
}

namespace tagsmith::cli {

// list, export, import, header, edit, delete and print: the address book
// and FROM header of the current directory.
void add_book_commands(CLI::App& app);

}  // namespace tagsmith::cli
