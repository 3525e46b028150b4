// make-adf: packs a boot program and files into a double-density floppy image.
//
//   make-adf [-z] OUTPUT BOOT [FILE@SECTOR ...]
//
// BOOT goes to sector 0 (a boot program that starts with "DOS" gets its boot block
// checksum); each FILE goes to the sector named after it. With -z the image is written
// gzip-compressed.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adf_pack.h"

namespace {

bool read_whole(const char *path, std::vector<std::uint8_t> &out) {
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  std::uint8_t chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int usage() {
  std::fprintf(stderr, "usage: make-adf [-z] OUTPUT BOOT [FILE@SECTOR ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  int arg = 1;
  bool compress = false;
  if (arg < argc && std::strcmp(argv[arg], "-z") == 0) {
    compress = true;
    arg++;
  }
  if (argc - arg < 2) return usage();
  const char *output = argv[arg++];
  std::vector<std::uint8_t> boot;
  if (!read_whole(argv[arg], boot)) {
    std::fprintf(stderr, "make-adf: cannot read %s\n", argv[arg]);
    return 1;
  }
  arg++;
  std::vector<adf_pack::placed_file> files;
  for (; arg < argc; arg++) {
    std::string spec = argv[arg];
    std::size_t at = spec.rfind('@');
    if (at == std::string::npos || at + 1 == spec.size()) return usage();
    char *end = nullptr;
    unsigned long sector = std::strtoul(spec.c_str() + at + 1, &end, 0);
    if (*end != 0) return usage();
    adf_pack::placed_file f;
    f.sector = sector;
    std::string name = spec.substr(0, at);
    if (!read_whole(name.c_str(), f.bytes)) {
      std::fprintf(stderr, "make-adf: cannot read %s\n", name.c_str());
      return 1;
    }
    files.push_back(std::move(f));
  }
  std::string error;
  std::vector<std::uint8_t> disk = adf_pack::make_disk(boot, files, error);
  if (disk.empty()) {
    std::fprintf(stderr, "make-adf: %s\n", error.c_str());
    return 1;
  }
  // Written beside the output and renamed over it, so a failed write never leaves a
  // half-written image under the output's name.
  const std::string temporary = std::string(output) + ".new";
  bool ok;
  if (compress) {
    gzFile gz = gzopen(temporary.c_str(), "wb9");
    ok = gz && gzwrite(gz, disk.data(), static_cast<unsigned>(disk.size())) == static_cast<int>(disk.size());
    if (gz && gzclose(gz) != Z_OK) ok = false;
  } else {
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    ok = f && std::fwrite(disk.data(), 1, disk.size(), f) == disk.size();
    if (f && std::fclose(f) != 0) ok = false;
  }
  if (ok) ok = std::rename(temporary.c_str(), output) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "make-adf: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
