/*
 * Keeps a process-wide map from name to value behind one mutex, and falls back to the environment
 * for names that are not set. SetOption and ClearOption both bump an atomic generation after the
 * map has changed, so a reader that sees the new generation finds the new value.
 */
#include "platform/options.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

namespace pixavon {

namespace {

std::mutex g_lock;
// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, std::string, std::less<>>& Values() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}
std::atomic<uint64_t> g_generation{1};

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

bool SetOption(std::string_view name, std::string_view value) {
  if (!ValidName(name)) return false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Values().insert_or_assign(std::string(name), std::string(value));
  }
  g_generation.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void ClearOption(std::string_view name) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Values().find(name);
    if (it != Values().end()) Values().erase(it);
  }
  // The generation moves even when the name was not set.
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

std::optional<std::string> GetOption(std::string_view name) {
  if (!ValidName(name)) return std::nullopt;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Values().find(name);
    if (it != Values().end()) return it->second;
  }
  std::string env = "PIXAVON_";
  // For example "max_frames" becomes PIXAVON_MAX_FRAMES; digits and '_' pass unchanged.
  for (char c : name) env += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (const char* v = std::getenv(env.c_str())) return std::string(v);
  return std::nullopt;
}

uint64_t OptionsGeneration() { return g_generation.load(std::memory_order_acquire); }

}  // namespace pixavon
