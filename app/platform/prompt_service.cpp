#include "platform/prompt_service.h"

#include <utility>

#include "platform/qt_prompt_service.h"

namespace {
TPromptService* gInstalled = nullptr;
}  // namespace

TPromptService& Prompts() {
  if (gInstalled) return *gInstalled;
  static TQtPromptService qtService;
  return qtService;
}

TPromptService* SetPromptService(TPromptService* service) { return std::exchange(gInstalled, service); }
