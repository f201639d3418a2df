/*
 * Collects decoder messages per thread. Constructing a DecoderWarnings installs the FreeImage
 * listener once per process, remembers the thread's previous collector and becomes the current
 * one. Collectors therefore nest, and the destructor restores the outer one. The listener passes
 * each message to the current collector, which keeps each distinct line once, up to 8.
 * WarningRefusal then reads the collected text and turns it into a failure reason according to the
 * policy level.
 */
#include "io/warnings.h"

#include <FreeImage.h>

#include <mutex>

#include "platform/library_messages.h"

namespace pixavon {

namespace {

// Thread-local, so decodes on different threads never share a collector.
thread_local DecoderWarnings* t_current = nullptr;

// Hears FreeImage's messages (platform/library_messages.h): every plug-in's
// warnings and errors, on the thread that decodes. Messages outside a
// collector only go on to the host's log handler.
void OnFreeImageMessage(const char* message) {
  if (DecoderWarnings* w = t_current) w->Add(message);
}

bool Contains(const std::string& text, const char* word) {
  // ASCII case-insensitive search.
  const size_t n = std::char_traits<char>::length(word);
  for (size_t i = 0; i + n <= text.size(); ++i) {
    size_t k = 0;
    while (k < n) {
      char a = text[i + k], b = word[k];
      if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
      if (a != b) break;
      ++k;
    }
    if (k == n) return true;
  }
  return false;
}

}  // namespace

DecoderWarnings::DecoderWarnings() : m_outer(t_current) {
  static std::once_flag installed;
  std::call_once(installed, [] { SetFreeImageListener(OnFreeImageMessage); });
  t_current = this;
}

DecoderWarnings::~DecoderWarnings() { t_current = m_outer; }

DecoderWarnings* DecoderWarnings::Current() { return t_current; }

void DecoderWarnings::Add(const char* message) {
  // Once 8 lines are kept, every later message is dropped.
  if (!message || !*message || m_count >= 8) return;
  std::string line(message);
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // Line breaks become spaces and trailing spaces are trimmed, so each entry stays on one line;
  // entries are cut to 200 characters.
  if (line.size() > 200) line.resize(200);
  if (line.empty()) return;
  // Each message once: a damaged file may repeat one per row.
  size_t at = 0;
  while ((at = m_text.find(line, at)) != std::string::npos) {
    const size_t end = at + line.size();
    // A hit counts only as a whole entry, preceded by the start or "; " and followed by the end or
    // ';'. For example, adding "bad" to "bad row; bad" first finds offset 0, but the next
    // character is a space, so the search goes on and finds offset 9, which ends the text: a
    // duplicate.
    if ((at == 0 || m_text.compare(at - 2, 2, "; ") == 0) && (end == m_text.size() || m_text[end] == ';')) return;
    at = end;
  }
  if (!m_text.empty()) m_text += "; ";
  m_text += line;
  ++m_count;
}

bool WarningIsTruncation(const std::string& text) {
  return Contains(text, "premature end") || Contains(text, "truncat") || Contains(text, "unexpected end") ||
         Contains(text, "end of file") || Contains(text, "not enough data") || Contains(text, "too short");
}

std::string WarningRefusal(const std::string& text, Policy::FailOn level) {
  if (text.empty() || level == Policy::FailOn::None) return {};
  // A truncation refuses under every level except None. Other warnings refuse only under Warning.
  if (WarningIsTruncation(text)) return "truncated data: " + text;
  if (level == Policy::FailOn::Warning) return "decoder warning: " + text;
  return {};
}

}  // namespace pixavon
