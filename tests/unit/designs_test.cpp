// Designs kept in the stock file: each object read in the label's own
// units, and every fault refused by file, line and key.
#include <gtest/gtest.h>

#include <string>

#include "designs/design.hpp"
#include "designs/design_painter.hpp"
#include "stock/stock_file.hpp"
#include "support/temp_dir.hpp"

namespace tagsmith::designs {
namespace {

// Each test writes a small stock.toml to a temporary folder and loads the design named "tag" from
// it. The tests then check the parsed objects, or the start of the refusal, whose line numbers
// depend on how the text is laid out. Faults come out at three stages: load_design refuses what is
// wrong in the file itself, off_label measures a loaded design against one stock, and
// DesignPainter::check tries one row's values in the boxes. Boxes are held in points, and kMm is
// the points in a millimetre, 72 to the inch over 25.4 mm.
constexpr double kMm = 72 / 25.4;

// A small but real SVG, because loading a design also opens its image files. Its own 40 by 20 size
// plays no part in the expected box.
const char* kLogo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
    "<rect width=\"40\" height=\"20\"/></svg>";

// A design `tag` of one object of `keys`, after `units`.
std::string one_object(const std::string& keys, const std::string& units = "units = \"mm\"\n") {
  return "[design.tag]\n" + units + "\n[[design.tag.object]]\n" + keys;
}

class Designs : public ::testing::Test {
 protected:
  LoadedDesign load(const std::string& text) {
    // Rewrites the same file on each call, so a test can load several designs in turn while
    // pictures written earlier stay beside it.
    dir.write("stock.toml", text);
    return load_design(dir.file("stock.toml"), "tag");
  }
  // The refusal with the folder left out.
  std::string refused(const std::string& text) {
    const LoadedDesign d = load(text);
    EXPECT_FALSE(d.design);
    std::string why = d.refused;
    const std::string folder = dir.path() + "/";
    // The folder's name differs from run to run and may occur more than once in a message, so
    // every occurrence is cut out before the text is compared.
    for (std::size_t at; (at = why.find(folder)) != std::string::npos;)
      why.erase(at, folder.size());
    return why;
  }
  testing_support::TempDir dir;
};

TEST_F(Designs, ObjectsAreReadInTheLabelsOwnUnitsInTheFilesOrder) {
  // Written before the load, because an image file that cannot be read makes the whole design
  // refused.
  dir.write("logo.svg", kLogo);
  const LoadedDesign d = load(
      "[design.tag]\nunits = \"mm\"\n\n"
      "[[design.tag.object]]\ntype = \"image\"\nfile = \"logo.svg\"\n"
      "x = 2\ny = 3\nwidth = 20\nheight = \"0.5in\"\n\n"
      "[[design.tag.object]]\ntype = \"text\"\ntext = \"{Name}\"\nx = 2.5\ny = 15\n"
      "width = 45\nheight = 8\nsize = \"fit\"\nbold = true\nalign = \"centre\"\nwrap = false\n"
      "font = \"DejaVu Serif\"\n\n"
      "[[design.tag.object]]\ntype = \"barcode\"\ndata = \"{SKU}\"\nsymbology = \"qr\"\n"
      "x = 30\ny = 2\nwidth = 18\nheight = 18\n");
  // Stops here on a refusal and prints its reason; reading the empty optional below would be
  // undefined.
  ASSERT_TRUE(d.design) << d.refused;
  const Design& design = *d.design;
  ASSERT_EQ(design.objects.size(), 3u);
  const DesignObject& logo = design.objects[0];
  EXPECT_EQ(logo.type, ObjectType::image);
  EXPECT_EQ(logo.text, dir.file("logo.svg"));  // beside the stock file
  EXPECT_DOUBLE_EQ(logo.box.x, 2 * kMm);
  EXPECT_DOUBLE_EQ(logo.box.y, 3 * kMm);
  EXPECT_DOUBLE_EQ(logo.box.width, 20 * kMm);
  // The height carries its own unit, which wins over the table's millimetres: half an inch is 36
  // points.
  EXPECT_DOUBLE_EQ(logo.box.height, 36);
  const DesignObject& name = design.objects[1];
  EXPECT_EQ(name.text, "{Name}");
  EXPECT_EQ(name.size, 0);  // fit
  EXPECT_TRUE(name.bold);
  EXPECT_FALSE(name.wrap);
  EXPECT_EQ(name.align, Align::centre);
  EXPECT_EQ(name.font, "DejaVu Serif");
  EXPECT_EQ(design.objects[2].symbology, layouts::Symbology::qr);
  EXPECT_EQ(design.templates(), (std::vector<std::string>{"{Name}", "{SKU}"}));
  EXPECT_EQ(design.template_places().at(1), design.file + ":27: [design.tag] object 3, key data");
}

TEST_F(Designs, EveryFaultIsRefusedByFileLineAndKey) {
  dir.write("logo.svg", kLogo);
  // A readable file that is no picture, to keep that refusal apart from the one for gone.svg,
  // which does not exist.
  dir.write("notes.txt", "not a picture");
  // Takes four lines, so each key placed after it is four lines further down.
  const std::string box = "x = 1\ny = 1\nwidth = 10\nheight = 10\n";
  const struct {
    const char* name;
    std::string text;
    std::string told;
  } cases[] = {
      {"an unknown key", one_object("type = \"text\"\ntext = \"A\"\n" + box + "colour = 1\n"),
       "stock.toml:11: [design.tag] object 1, key colour: unknown key for a text object"},
      {"no type", one_object(box),
       "stock.toml:4: [design.tag] object 1, key type: missing: text, address, from, barcode, "
       "image, line or box"},
      {"a type there is not", one_object("type = \"circle\"\n" + box),
       "stock.toml:5: [design.tag] object 1, key type: must be \"text\", \"address\", \"from\", "
       "\"barcode\", \"image\", \"line\" or \"box\""},
      {"a number without units", one_object("type = \"box\"\n" + box, ""),
       "stock.toml:5: [design.tag] object 1, key x: a number without its unit needs units = "
       "\"mm\" (or \"in\", \"pt\") in the design's table, or write it as \"12mm\""},
      {"a length that is not one",
       one_object("type = \"box\"\nx = \"1cubit\"\ny = 1\n"
                  "width = 10\nheight = 10\n"),
       "stock.toml:6: [design.tag] object 1, key x: "},
      {"no width", one_object("type = \"box\"\nx = 1\ny = 1\nwidth = 0\nheight = 10\n"),
       "stock.toml:8: [design.tag] object 1, key width: must be more than 0"},
      {"a size too small", one_object("type = \"text\"\ntext = \"A\"\n" + box + "size = 4\n"),
       "stock.toml:11: [design.tag] object 1, key size: must be a size in points from 6 to 400"},
      {"an alignment there is not",
       one_object("type = \"address\"\n" + box + "align = \"justified\"\n"),
       "stock.toml:10: [design.tag] object 1, key align: must be \"left\", \"centre\" or "
       "\"right\""},
      {"a symbology there is not",
       one_object("type = \"barcode\"\ndata = \"{A}\"\nsymbology = \"morse\"\n" + box),
       "stock.toml:7: [design.tag] object 1, key symbology: must be"},
      {"a barcode with no data", one_object("type = \"barcode\"\n" + box),
       "stock.toml:4: [design.tag] object 1, key data: missing"},
      {"an image that is not there", one_object("type = \"image\"\nfile = \"gone.svg\"\n" + box),
       "stock.toml:6: [design.tag] object 1, key file: cannot be read: No such file or directory"},
      {"a file that is no image", one_object("type = \"image\"\nfile = \"notes.txt\"\n" + box),
       "stock.toml:6: [design.tag] object 1, key file: is neither a PNG nor an SVG librsvg "
       "reads"},
      {"a flag that is not one", one_object("type = \"box\"\n" + box + "fill = \"yes\"\n"),
       "stock.toml:10: [design.tag] object 1, key fill: must be true or false"},
      {"units there are not", "[design.tag]\nunits = \"cm\"\n",
       "stock.toml:2: [design.tag], key units: must be \"mm\", \"in\" or \"pt\""},
      {"no object", "[design.tag]\nunits = \"mm\"\n",
       "stock.toml:1: [design.tag], key object: a design places at least one object"},
      {"an unknown design key", "[design.tag]\nscale = 2\n",
       "stock.toml:2: [design.tag], key scale: unknown key"},
      {"no such design", "[design.other]\nunits = \"mm\"\n",
       "stock.toml has no design [design.tag]"},
      {"not TOML", "[design.tag\n", "stock.toml:1: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the start is compared, so `told` may stop before wording the test does not want to fix,
    // such as the details of a TOML syntax error.
    EXPECT_EQ(refused(c.text).substr(0, c.told.size()), c.told);
  }
}

TEST_F(Designs, AnObjectOffItsLabelIsRefusedByTheKeyThatTakesItThere) {
  stock::Stock roll;
  roll.name = "roll-50x30mm";
  // Labels are measured in points too, so millimetres are converted here just as the design's
  // lengths are.
  roll.label = {50 * kMm, 30 * kMm};
  const struct {
    const char* name;
    std::string box;
    std::string told;
  } cases[] = {
      {"past the right edge", "x = 45\ny = 1\nwidth = 10\nheight = 5\n",
       "stock.toml:8: [design.tag] object 1, key width: the object ends at 55mm across, past the "
       "50mm x 30mm label of stock roll-50x30mm"},
      {"past the foot", "x = 1\ny = 28\nwidth = 10\nheight = 5\n",
       "stock.toml:9: [design.tag] object 1, key height: the object ends at 33mm down, past"},
      {"left of it", "x = -1\ny = 1\nwidth = 10\nheight = 5\n",
       "stock.toml:6: [design.tag] object 1, key x: the object starts left of"},
      {"above it", "x = 1\ny = -2\nwidth = 10\nheight = 5\n",
       "stock.toml:7: [design.tag] object 1, key y: the object starts above"},
  };
  // The far edges are position plus size: 45 + 10 = 55 mm is past the 50 mm width and is blamed on
  // width, and 28 + 5 = 33 mm is past the 30 mm height and is blamed on height. A negative start
  // is blamed on x or y.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedDesign d = load(one_object("type = \"box\"\n" + c.box));
    // Such a design still loads, because the loader is given no stock; only off_label compares the
    // two.
    ASSERT_TRUE(d.design) << d.refused;
    const auto off = off_label(*d.design, roll);
    ASSERT_TRUE(off);
    // Drops the folder in front of the file name, which load() leaves in, unlike refused().
    const std::string why = off->substr(off->find("stock.toml"));
    EXPECT_EQ(why.substr(0, c.told.size()), c.told);
  }
  // A box that ends exactly on the label's edges is allowed, so the comparison must not refuse
  // equal values.
  const LoadedDesign fits =
      load(one_object("type = \"box\"\nx = 0\ny = 0\nwidth = 50\nheight = 30\n"));
  ASSERT_TRUE(fits.design);
  EXPECT_FALSE(off_label(*fits.design, roll));
}

TEST_F(Designs, ALabelWhoseTextOrBarcodeCannotBeDrawnIsRefusedByItsRowAndObject) {
  const LoadedDesign d = load(
      "[design.tag]\nunits = \"mm\"\n"
      "[[design.tag.object]]\ntype = \"text\"\ntext = \"{Name}\"\nx = 0\ny = 0\nwidth = 10\n"
      "height = 4\n"
      "[[design.tag.object]]\ntype = \"barcode\"\ndata = \"{SKU}\"\nx = 0\ny = 5\nwidth = 40\n"
      "height = 20\n");
  ASSERT_TRUE(d.design) << d.refused;
  DesignPainter painter(*d.design);
  DesignLabel label;
  label.where = "row 3";
  // Values stand in the order of the design's templates: the first fills {Name} and the second
  // {SKU}.
  label.fields = {"Tea", "4006381333931"};
  // An empty result means the label can be drawn; otherwise check returns the reason, which begins
  // with `where`.
  EXPECT_FALSE(painter.check(label));
  label.fields = {"Assam Breakfast Tea", "4006381333931"};  // 4 mm is one line at 6 pt
  // value_or turns "no refusal" into an empty string, so a label wrongly accepted fails the
  // comparison instead of reading an empty optional.
  EXPECT_EQ(painter.check(label).value_or(""),
            "row 3: " + d.design->file +
                ":5: [design.tag] object 1, key text: \"Assam Breakfast Tea\" does not fit the "
                "object's box even at 6.0 pt, the smallest that reads");
  // An address's line is named by its template's line too.
  const LoadedDesign a = load(
      "[design.tag]\nunits = \"mm\"\n"
      "[[design.tag.object]]\ntype = \"address\"\nx = 0\ny = 0\nwidth = 10\nheight = 4\n");
  ASSERT_TRUE(a.design) << a.refused;
  DesignPainter addresses(*a.design);
  DesignLabel row;
  row.where = "row 4";
  row.templated = true;
  row.address = {{"Al", "Westminster Abbey"}, {1, 3}};
  // An address object has no text key to point at, so the refusal gives the line of the object's
  // heading, 3, and names no key.
  EXPECT_EQ(addresses.check(row).value_or(""),
            "row 4: " + a.design->file +
                ":3: [design.tag] object 1: \"Westminster Abbey\" (--line3) does not fit the "
                "object's box even at 6.0 pt, the smallest that reads");
  label.fields = {"Tea", ""};
  EXPECT_EQ(painter.check(label).value_or(""),
            "row 3: " + d.design->file +
                ":12: [design.tag] object 2, key data: the barcode's data is empty");
}

}  // namespace
}  // namespace tagsmith::designs
