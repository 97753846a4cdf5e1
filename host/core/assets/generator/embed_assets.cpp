// Build-time tool: turns every file under a folder (the built page) into an
// embedded asset table. Writes one blob of the stored bytes, pulled into the
// program by the assembler's .incbin, and a C++ source with the sorted index.
//
//   embed_assets INPUT_DIR OUTPUT_CPP OUTPUT_BLOB FUNCTION_NAME [BROTLI_QUALITY]
//
// What the first screen needs is stored as it is: every document, and the
// files that /index.html names (the one script and the stylesheet), which
// were otherwise decoded on every start, on its critical path (about 20 ms).
// Any other file is kept brotli-compressed when that saves at least 5 %,
// otherwise as it is (woff2 and other compressed formats gain nothing).
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  fs::path file;
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> stored;
  bool compressed = false;
  bool plain = false;  // stored as it is, whatever compression would save
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty when brotli at this quality does not save at least 5 %.
std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& input, int quality) {
  std::vector<std::uint8_t> output(BrotliEncoderMaxCompressedSize(input.size()) + 16);
  std::size_t size = output.size();
  const bool ok = BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                                        input.data(), &size, output.data());
  if (!ok || input.empty() || size * 100 > input.size() * 95) return {};
  output.resize(size);
  return output;
}

// The files a document names by src="/..." or href="/...".
std::set<std::string> named_by(const std::vector<std::uint8_t>& document) {
  const std::string text(document.begin(), document.end());
  static const std::regex names(R"re((?:src|href)="(/[^"]+)")re");
  std::set<std::string> named;
  for (std::sregex_iterator it(text.begin(), text.end(), names), end; it != end; ++it) named.insert((*it)[1].str());
  return named;
}

void compress(Entry& entry, int quality) {
  if (entry.plain) {
    entry.stored = entry.original;
    return;
  }
  // A fast first pass finds the files that are compressed already (the fonts),
  // which are most of the bytes; only the others get the slow, thorough pass.
  auto output = brotli(entry.original, std::min(quality, 1));
  if (!output.empty() && quality > 1) output = brotli(entry.original, quality);
  entry.compressed = !output.empty();
  entry.stored = entry.compressed ? std::move(output) : entry.original;
}

// A C++ string literal that holds any bytes (file names may be UTF-8).
std::string cpp_literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    }
  }
  return out + "\"";
}

std::string asm_quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: embed_assets INPUT_DIR OUTPUT_CPP OUTPUT_BLOB FUNCTION_NAME [BROTLI_QUALITY]\n";
    return 2;
  }
  try {
    const fs::path input = argv[1];
    const fs::path output_cpp = argv[2];
    const fs::path output_blob = fs::absolute(argv[3]);
    const std::string function = argv[4];
    const int quality = argc > 5 ? std::stoi(argv[5]) : BROTLI_MAX_QUALITY;

    if (!fs::is_directory(input)) throw std::runtime_error(input.string() + " is not a folder (build the page first)");
    std::vector<Entry> entries;
    for (const auto& item : fs::recursive_directory_iterator(input)) {
      if (!item.is_regular_file()) continue;
      entries.push_back({"/" + fs::relative(item.path(), input).generic_string(), item.path(), {}, {}, false});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const auto document = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "/index.html"; });
    if (document == entries.end()) throw std::runtime_error(input.string() + " holds no index.html");
    const auto first_screen = named_by(read_file(document->file));
    for (auto& entry : entries) entry.plain = entry.key.ends_with(".html") || first_screen.contains(entry.key);

    // Compression dominates the build step; spread it over the cores.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    std::vector<std::string> errors(std::max(1u, std::thread::hardware_concurrency()));
    workers.reserve(errors.size());
    for (auto& error : errors) {
      workers.emplace_back([&, &slot = error] {
        try {
          for (std::size_t i; (i = next++) < entries.size();) {
            entries[i].original = read_file(entries[i].file);
            compress(entries[i], quality);
          }
        } catch (const std::exception& e) {
          slot = e.what();
        }
      });
    }
    for (auto& worker : workers) worker.join();
    for (const auto& error : errors)
      if (!error.empty()) throw std::runtime_error(error);

    std::ofstream blob(output_blob, std::ios::binary | std::ios::trunc);
    std::ostringstream index;
    std::size_t offset = 0, original_total = 0;
    for (const auto& entry : entries) {
      blob.write(reinterpret_cast<const char*>(entry.stored.data()), static_cast<std::streamsize>(entry.stored.size()));
      index << "    {" << cpp_literal(entry.key) << ", {blob + " << offset << ", " << entry.stored.size() << "}, "
            << entry.original.size() << ", AssetEncoding::" << (entry.compressed ? "brotli" : "stored") << "},\n";
      offset += entry.stored.size();
      original_total += entry.original.size();
    }
    if (!blob) throw std::runtime_error("cannot write " + output_blob.string());

    const std::string symbol = "quillane_asset_blob_" + function;
    std::ofstream cpp(output_cpp, std::ios::trunc);
    cpp << "// Generated by embed_assets from " << input.generic_string() << "; do not edit.\n"
        << "// " << entries.size() << " files, " << original_total << " bytes, " << offset << " bytes stored.\n"
        << "#include \"core/assets/embedded_asset_table.hpp\"\n\n"
        << "__asm__(\".section .rodata\\n.balign 16\\n.local " << symbol << "\\n" << symbol << ":\\n.incbin \\\""
        << asm_quoted(asm_quoted(output_blob.string())) << "\\\"\\n.byte 0\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char " << symbol << "[];\n\n"
        << "namespace quillane {\nnamespace {\n\nconst unsigned char* const blob = " << symbol << ";\n"
        << "const EmbeddedAsset entries[] = {\n" << index.str() << "};\n\n}  // namespace\n\n"
        << "const EmbeddedAssetTable& " << function << "() {\n"
        << "  static const EmbeddedAssetTable table{entries};\n  return table;\n}\n\n}  // namespace quillane\n";
    if (!cpp) throw std::runtime_error("cannot write " + output_cpp.string());
    std::cout << "embedded " << entries.size() << " files: " << original_total << " bytes, stored " << offset
              << " bytes\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "embed_assets: " << e.what() << "\n";
    return 1;
  }
}
