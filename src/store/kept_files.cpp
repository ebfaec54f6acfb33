/*
 * Writes one file, then lists its folder and removes the older files that match a prefix and
 * suffix. The write comes first, so a StoreError ends the call before anything is deleted. Listing
 * and removal errors are not reported, and the path is still returned.
 */
#include "store/kept_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "store/inifile.h"

namespace glintrow {

std::filesystem::path WriteKeptFile(const std::filesystem::path& folder, const std::string& name,
                                    std::string_view content, std::string_view prefix,
                                    std::string_view suffix, int keep) {
  const std::filesystem::path path = folder / name;
  WriteWholeFile(path, content);
  struct Found {
    std::int64_t mtime;
    std::string name;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string each = it->path().filename().string();
    if (!each.starts_with(prefix) || !each.ends_with(suffix)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    found.push_back({static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, each});
  }
  if (found.size() <= static_cast<std::size_t>(std::max(keep, 1))) return path;
  // Equal times fall back to the greater name, so the choice never depends on the order in which
  // the folder lists its entries.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.mtime != b.mtime ? a.mtime > b.mtime : a.name > b.name;
  });
  // Unlinking removes a link itself, never what it points at.
  for (std::size_t i = static_cast<std::size_t>(std::max(keep, 1)); i < found.size(); ++i)
    if (found[i].name != name) std::filesystem::remove(folder / found[i].name, ec);
  return path;
}

}  // namespace glintrow
