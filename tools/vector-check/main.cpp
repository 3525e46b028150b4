// vector-check: runs a folder of single-instruction 68000 cases through the processor core
// and prints one line per family and the totals.
#include <fnmatch.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vector_checker.h"

namespace {

void usage(FILE *out) {
  std::fprintf(out,
               "usage: vector-check [options] FOLDER\n"
               "Runs every family file (NAME.json.gz) of FOLDER through the processor core.\n"
               "  -f, --family LIST     only these families (comma-separated; '*' and '?' match\n"
               "                        any text / character); may be given more than once\n"
               "  -d, --details         print the failing cases: which field differs, expected\n"
               "                        against got\n"
               "  -n, --max-details N   failing cases printed per family with -d (default 10)\n"
               "  -v, --verbose         one line per case, and the departures used\n"
               "  -h, --help            this text\n"
               "Exit status: 0 when no case failed, 1 when some failed, 2 on a usage or read error.\n");
}

void split_list(const char *list, std::vector<std::string> &out) {
  std::string item;
  for (const char *p = list;; p++) {
    if (*p == ',' || *p == '\0') {
      if (!item.empty()) out.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item.push_back(*p);
    }
  }
}

bool selected(const std::string &family, const std::vector<std::string> &patterns) {
  if (patterns.empty()) return true;
  for (const std::string &p : patterns)
    if (fnmatch(p.c_str(), family.c_str(), 0) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> patterns;
  bool details = false, verbose = false;
  unsigned max_details = 10;
  const char *folder = nullptr;

  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    auto value = [&]() -> const char * {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vector-check: %s needs a value\n", arg);
        std::exit(2);
      }
      return argv[++i];
    };
    if (!std::strcmp(arg, "-f") || !std::strcmp(arg, "--family")) {
      split_list(value(), patterns);
    } else if (!std::strcmp(arg, "-d") || !std::strcmp(arg, "--details")) {
      details = true;
    } else if (!std::strcmp(arg, "-n") || !std::strcmp(arg, "--max-details")) {
      char *end = nullptr;
      const char *v = value();
      const unsigned long n = std::strtoul(v, &end, 10);
      if (!*v || *end || n > 1000000) {
        std::fprintf(stderr, "vector-check: bad count '%s'\n", v);
        return 2;
      }
      max_details = static_cast<unsigned>(n);
    } else if (!std::strcmp(arg, "-v") || !std::strcmp(arg, "--verbose")) {
      verbose = true;
    } else if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
      usage(stdout);
      return 0;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "vector-check: unknown option %s\n", arg);
      usage(stderr);
      return 2;
    } else if (!folder) {
      folder = arg;
    } else {
      std::fprintf(stderr, "vector-check: more than one folder given\n");
      return 2;
    }
  }
  if (!folder) {
    usage(stderr);
    return 2;
  }

  const std::vector<std::string> families = vectors::list_families(folder);
  if (families.empty()) {
    std::fprintf(stderr, "vector-check: no family files in %s\n", folder);
    return 2;
  }

  vectors::run_options options;
  options.keep_failures = details ? max_details : 0;
  options.log = verbose ? stdout : nullptr;

  const auto start = std::chrono::steady_clock::now();
  unsigned long passed = 0, failed = 0, skipped = 0, address_errors = 0, run = 0;
  bool read_error = false;
  for (const std::string &family : families) {
    if (!selected(family, patterns)) continue;
    run++;
    if (verbose) std::printf("-- %s\n", family.c_str());
    const vectors::family_result r = vectors::run_family(folder, family, options);
    std::printf("%s\n", vectors::summary_line(r).c_str());
    if (details && r.failed) std::printf("%s", vectors::failure_report(r).c_str());
    if (verbose) {
      std::printf("%s", vectors::departure_report(r).c_str());
      if (r.stray_bytes) std::printf("  %u RAM bytes written outside the cases' lists\n", r.stray_bytes);
    }
    if (!r.loaded) read_error = true;
    passed += r.passed;
    failed += r.failed;
    skipped += r.skipped;
    address_errors += r.address_errors;
  }
  if (run == 0) {
    std::fprintf(stderr, "vector-check: no family matches the selection\n");
    return 2;
  }
  std::fflush(stdout);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "vector-check: %lu families, %lu address-error cases, %.2f s\n", run, address_errors, seconds);
  std::printf("total: %lu passed, %lu failed, %lu skipped\n", passed, failed, skipped);
  std::fflush(stdout);
  if (read_error) return 2;
  return failed ? 1 : 0;
}
