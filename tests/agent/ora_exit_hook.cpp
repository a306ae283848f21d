// The statement hook of the tests' copy of the Oracle-dialect service: for
// crash tests, with "ORB_ORA_EXIT_BEFORE" set in the environment, the
// process ends at once (status 75, nothing flushed) before it sends the
// first statement whose text holds that value in any letter case.
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr const char kExitBeforeSetting[] = "ORB_ORA_EXIT_BEFORE";
constexpr int kAskedExit = 75;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Declared here and in the service's source, which calls it.
void ora_svc_statement_hook(const std::string& text);

void ora_svc_statement_hook(const std::string& text) {
  const char* setting = std::getenv(kExitBeforeSetting);
  if (setting == nullptr || *setting == '\0') return;
  if (lower(text).find(lower(setting)) != std::string::npos) std::_Exit(kAskedExit);
}
