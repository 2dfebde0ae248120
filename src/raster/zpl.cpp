// ZPL II: the label's width (^PW) and length (^LL) in dots, the picture as
// one graphic field of zlib-compressed data in base64 (Z64) with its
// CRC-16, and the count of labels (^PQ).
#include <zlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "raster/languages.hpp"

namespace raster {
namespace {

std::string base64(const unsigned char* data, std::size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < size) {
    const unsigned v = (data[i] << 16) | (i + 1 < size ? data[i + 1] << 8 : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// CRC-16/XMODEM (polynomial 0x1021, from 0) of the base64 text, as the
// printer checks it.
unsigned crc16(const std::string& text) {
  unsigned crc = 0;
  for (const char c : text) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 8;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
  }
  return crc;
}

// A 4 x 6 in label in a few kilobytes, a thousand of them a second: zlib's
// higher levels save little more on mostly white rows and cost twice the time.
constexpr int kLevel = 4;

std::string z64(const Bitmap& label) {
  uLongf size = compressBound(static_cast<uLong>(label.bits.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, label.bits.data(),
                static_cast<uLong>(label.bits.size()), kLevel) != Z_OK) {
    throw std::runtime_error("zlib could not compress the label");
  }
  const std::string text = base64(reinterpret_cast<const unsigned char*>(packed.data()), size);
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", crc16(text));
  return ":Z64:" + text + ":" + crc;
}

}  // namespace

std::string zpl_label(const Bitmap& label, int /*dpi*/, int copies) {
  const std::string total = std::to_string(label.bits.size());
  std::string out = "^XA\n^PW" + std::to_string(label.width) + "\n^LL" +
                    std::to_string(label.height) + "\n^LH0,0\n^FO0,0^GFA," + total + "," + total +
                    "," + std::to_string(label.row_bytes()) + "," + z64(label) + "^FS\n^PQ" +
                    std::to_string(copies) + "\n^XZ\n";
  return out;
}

}  // namespace raster
