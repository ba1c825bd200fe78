/*
 * Decides which files a name can reach. ResolveInside first checks the characters of the name,
 * then has IsInside compare the resolved path with the resolved root; IsInside also serves alone
 * for a path that is already whole. The rest finds the installed Chart.js and picks a content
 * type.
 */
#include "served_files.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name[0] == '.' || name.find("..") != std::string::npos) return false;
  // The unsigned type matters: isalnum is undefined for negative values, which bytes above 127 can
  // be in a plain char.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

bool IsInside(const std::string& root, const std::string& path) {
  std::error_code ec;
  // canonical follows symbolic links and fails on a missing path, so both root and file must
  // exist.
  const fs::path base = fs::canonical(root, ec);
  if (ec) return false;
  const fs::path file = fs::canonical(path, ec);
  if (ec) return false;
  // For root /r, /r/a gives "a" and passes, /s/x gives "../s/x" and /r itself ".", both refused.
  // Whole components are compared, so /r2/x is not taken as inside /r.
  const fs::path rel = file.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && rel.is_relative() && rel != ".";
}

std::string ResolveInside(const std::string& root, const std::string& name) {
  if (!IsPlainName(name) || root.empty()) return "";
  const fs::path candidate = fs::path(root) / name;
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec) || !IsInside(root, candidate.string())) return "";
  return fs::canonical(candidate, ec).string();
}

std::string FindChartJs() {
  // The file names differ between releases of the package: the UMD bundle of version 4, the
  // minified one of 3.
  for (const char* path : {"/usr/share/javascript/chart.js/chart.umd.js", "/usr/share/javascript/chart.js/chart.min.js",
                           "/usr/share/javascript/chart.js/Chart.min.js", "/usr/share/javascript/chart.js/chart.js"}) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
  }
  return "";
}

std::string ContentTypeOf(const std::string& name) {
  // Only the last extension counts, in lower case: r1.txt.json is JSON.
  const std::string ext = fs::path(name).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".csv") return "text/csv; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "text/plain; charset=utf-8";
}
