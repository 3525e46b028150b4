// vector-check: runs a folder of single-instruction 68000 cases through the processor core
// and prints one line per family and the totals. The core's departures from the 68000 are
// applied unless --raw is given.
#include <fnmatch.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "departures.h"
#include "vector_checker.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the arguments were
// wrong.
void usage(FILE *out) {
  std::fprintf(out,
               "usage: vector-check [options] FOLDER\n"
               "Runs every family file (NAME.json.gz) of FOLDER through the processor core.\n"
               "  -f, --family LIST     only these families (comma-separated; '*' and '?' match\n"
               "                        any text / character); may be given more than once\n"
               "  -d, --details         print the failing cases: which field differs, expected\n"
               "                        against got\n"
               "  -n, --max-details N   failing cases printed per family with -d (default 10)\n"
               "  -m, --max-cases N     at most N cases of each family (default 0: all)\n"
               "  -r, --raw             compare with no departures: every difference fails\n"
               "  -v, --verbose         list each departure of the families run, with the number of\n"
               "                        cases that needed it and its reason\n"
               "  -c, --cases           one line per case: its verdict and the fields that differ\n"
               "  -h, --help            this text\n"
               "Exit status: 0 when no case failed, 1 when some failed, 2 on a usage or read error.\n");
}

// Appends to out, so the lists of repeated -f options add up. Empty items are dropped: "add,,sub"
// gives add and sub.
void split_list(const char *list, std::vector<std::string> &out) {
  std::string item;
  for (const char *p = list;; p++) {
    // The terminating zero is handled like a comma, so the last item is stored before the loop
    // ends.
    if (*p == ',' || *p == '\0') {
      if (!item.empty()) out.push_back(item);
      item.clear();
      if (*p == '\0') break;
    } else {
      item.push_back(*p);
    }
  }
}

// An empty pattern list selects every family; otherwise one match is enough. A pattern must cover
// the whole name: "add" does not select "addx", but "add*" does.
bool selected(const std::string &family, const std::vector<std::string> &patterns) {
  if (patterns.empty()) return true;
  for (const std::string &p : patterns)
    if (fnmatch(p.c_str(), family.c_str(), 0) == 0) return true;
  return false;
}

// A count option's value: a whole number up to a million.
bool parse_count(const char *v, unsigned *out) {
  char *end = nullptr;
  const unsigned long n = std::strtoul(v, &end, 10);
  // The three tests catch an empty value, trailing characters as in "12x", and a number above the
  // limit. Overflow is covered too, since strtoul then returns ULONG_MAX. On failure *out keeps
  // its old value.
  if (!*v || *end || n > 1000000) {
    std::fprintf(stderr, "vector-check: bad count '%s'\n", v);
    return false;
  }
  *out = static_cast<unsigned>(n);
  return true;
}

}  // namespace

// Works in three stages: parse the arguments, run the selected families while adding up their
// counts, then print the departures and totals. Results go to stdout, while error messages and the
// timing go to stderr, so the timing does not disturb saved results.
int main(int argc, char **argv) {
  std::vector<std::string> patterns;
  bool details = false, verbose = false, raw = false, per_case = false;
  unsigned max_details = 10, max_cases = 0;
  const char *folder = nullptr;

  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // Takes the argument after the current option and moves i past it, so the loop does not parse
    // it again; it may start with a dash. A missing value ends the program from inside the lambda,
    // so the calls below need no check.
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
      if (!parse_count(value(), &max_details)) return 2;
    } else if (!std::strcmp(arg, "-m") || !std::strcmp(arg, "--max-cases")) {
      if (!parse_count(value(), &max_cases)) return 2;
    } else if (!std::strcmp(arg, "-r") || !std::strcmp(arg, "--raw")) {
      raw = true;
    } else if (!std::strcmp(arg, "-v") || !std::strcmp(arg, "--verbose")) {
      verbose = true;
    } else if (!std::strcmp(arg, "-c") || !std::strcmp(arg, "--cases")) {
      per_case = true;
    } else if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
      usage(stdout);
      return 0;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // A lone "-" does not get here: it has no character after the dash and is taken as the
      // folder.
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
  if (!raw) options.departures = vectors::core_departures();
  options.keep_failures = details ? max_details : 0;
  options.log = per_case ? stdout : nullptr;
  options.max_cases = max_cases;

  const auto start = std::chrono::steady_clock::now();
  unsigned long cases = 0, passed = 0, departed = 0, failed = 0, skipped = 0, address_errors = 0, run = 0;
  std::vector<std::string> families_run;
  std::map<const vectors::departure *, unsigned long> departure_cases;
  bool read_error = false;
  for (const std::string &family : families) {
    // Families passed over here enter neither run nor families_run, so they count in no total and
    // their departures are not listed.
    if (!selected(family, patterns)) continue;
    run++;
    families_run.push_back(family);
    if (per_case) std::printf("-- %s\n", family.c_str());
    const vectors::family_result r = vectors::run_family(folder, family, options);
    std::printf("%s\n", vectors::summary_line(r).c_str());
    if (details && r.failed) std::printf("%s", vectors::failure_report(r).c_str());
    if (verbose && r.stray_bytes) std::printf("  %u RAM bytes written outside the cases' lists\n", r.stray_bytes);
    // The run goes on after a family that did not load, so the others are still checked; the exit
    // status reports it at the end.
    if (!r.loaded) read_error = true;
    // Uses are summed under the address of the rule. The verbose listing looks them up with &d,
    // which works as long as rule points into the table that core_departures() returns.
    for (const vectors::departure_use &u : r.departures) departure_cases[u.rule] += u.cases;
    cases += r.cases;
    passed += r.passed;
    departed += r.departed;
    failed += r.failed;
    skipped += r.skipped;
    address_errors += r.address_errors;
  }
  // The folder has families, but the patterns fit none of them. Without this test a mistyped name
  // would end with status 0, as if all cases had passed.
  if (run == 0) {
    std::fprintf(stderr, "vector-check: no family matches the selection\n");
    return 2;
  }
  if (verbose) {
    // Every departure of the families run, also those no case needed.
    std::printf("departures%s:\n", raw ? " (not applied: --raw)" : "");
    for (const vectors::departure &d : vectors::core_departures()) {
      bool family_run = false;
      for (const std::string &f : families_run) family_run = family_run || f == d.family;
      // The lookup creates a zero entry for a departure without uses, so that one is printed with
      // a count of 0.
      if (family_run) std::printf("%s", vectors::departure_line(d, static_cast<u32>(departure_cases[&d])).c_str());
    }
  }
  // Flushed before the line on stderr, so that the two streams keep their order when they share a
  // terminal or a file.
  std::fflush(stdout);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "vector-check: %lu families, %.2f s\n", run, seconds);
  // passed includes the cases that needed a departure: with 100 passed and 7 departed, 93 are
  // printed as exact.
  std::printf("cases: %lu: %lu passed exactly, %lu passed by a departure, %lu failed, %lu address error, %lu skipped\n",
              cases, passed - departed, departed, failed, address_errors, skipped);
  std::printf("total: %lu passed, %lu failed, %lu skipped\n", passed, failed, skipped);
  std::fflush(stdout);
  // A read error outranks failed cases, because the counts are then incomplete.
  if (read_error) return 2;
  return failed ? 1 : 0;
}
