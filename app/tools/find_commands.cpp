// Find, find next and find previous.
#include "tools/find_commands.h"

#include <QToolButton>
#include <QTreeWidget>

#include "controls/my_tree_view.h"

#include "common/auto_temp_state.h"
#include "common/my_exception.h"
#include "foundation/config_options.h"
#include "foundation/find_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/find_dialog.h"
#include "tools/found_list.h"
#include "tools/item_search.h"

namespace {
void SetFindHint(QToolButton* button, const char* command, const char* key, const char* text,
                 const __TFindOptions& options) {
  // A button whose command is not built keeps saying so.
  if (!button || !IsCommandBuilt(command)) return;
  QString hint = ConfigOptions.GetLangQText(key, QString::fromUtf8(text));
  if (!options.FindText.IsEmpty()) hint += " '" + QString::fromUtf8(options.FindText.c_str()) + "'";
  button->setToolTip(hint);
  button->setStatusTip(hint);
}

QString FindTextOf(const __TFindOptions& request) { return QString::fromUtf8(request.FindText.c_str()); }

// A language format with one "%s", filled with the find text (never used as
// a format itself).
QString WithFindText(const char* key, const char* format, const __TFindOptions& request) {
  return QString::fromStdString(ConfigOptions.GetLangFormat(key, format)).replace("%s", FindTextOf(request));
}

// The walk of one step over the outline.
class TOutlineWalk {
 public:
  TOutlineWalk(TMainForm& form, __TFindOptions& request) : form_(form), request_(request), search_(form, request) {}

  TItemSearch& Search() { return search_; }

  bool FindNext(TTreeNode* start) {
    if (form_.MyTreeView1->topLevelItemCount() == 0) return false;
    if (request_.InSubNodes()) return FindInSubNodes(start);
    return Walk(start, &NextOutlineNode, "Prompt.NotFoundNext",
                "Search next '%s' not found. Do you want to rewind and go on searching?");
  }

  // A backward step walks the whole outline whatever the sub-item option says.
  bool FindPrev(TTreeNode* start) {
    if (form_.MyTreeView1->topLevelItemCount() == 0) return false;
    return Walk(start, &PrevOutlineNode, "Prompt.NotFoundPrevious",
                "Search previous '%s' not found. Do you want to rewind and go on searching ?");
  }

 private:
  using TStep = TTreeNode* (*)(QTreeWidget*, TTreeNode*);

  // Searches the item. When a poll is due, first shows the item on the hint
  // line and lets waiting events run (an Esc press is recorded for the
  // item's end); a pass costs far more than searching a small item.
  bool Visit(TTreeNode* item) {
    if (EscapePollDue()) {
      // The poll's one pass over the waiting events also paints the hint.
      SetHintLine("Searching '" + item->text(0) + "'", false, true);
      if (PeekEscapeKey(&form_)) form_.EscapePressed() = true;
    }
    return search_.SearchInNode(item) && !request_.FoundList();
  }

  bool Walk(TTreeNode* start, TStep step, const char* promptKey, const char* prompt) {
    QTreeWidget* tree = form_.MyTreeView1;
    search_.SetWalk(step, nullptr, start);
    for (TTreeNode* n = step(tree, start); n; n = step(tree, n)) {
      if (Visit(n)) return true;
      if (n == start) break;
    }
    if (!start) return false;  // the whole outline has been searched
    if (!request_.Rewind() || form_.GetNodeCount() < 2) return false;
    const QString question = request_.FoundList() ? QStringLiteral("Do you want to rewind and go on searching?")
                                                  : WithFindText(promptKey, prompt, request_);
    const int answer = ShowAppMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) throw EMyLocaleException(kUserAbortId, "", "TMainForm::_FindNextNode()", "", "");
    if (answer != IDYES) return false;
    for (TTreeNode* n = step(tree, nullptr); n; n = step(tree, n)) {
      if (Visit(n)) return true;
      if (n == start) break;  // the start item is searched in this pass
    }
    return false;
  }

  // The sub-items of start, depth-first; no wrap-around.
  bool FindInSubNodes(TTreeNode* start) {
    if (!start) return false;
    search_.SetWalk(&NextOutlineNode, start);  // depth-first is the outline's order
    return SearchSubNodes(start);
  }

  bool SearchSubNodes(TTreeNode* start) {
    for (int i = 0; i < start->childCount(); ++i) {
      TTreeNode* child = start->child(i);
      if (Visit(child)) return true;
      if (SearchSubNodes(child) && !request_.FoundList()) return true;
    }
    return false;
  }

  TMainForm& form_;
  __TFindOptions& request_;
  TItemSearch search_;
};

// Runs a step as the find messages do: no request does nothing, every
// exception ends the step without a message.
void RunFindMessage(TMessage& message, int direction) {
  auto* request = reinterpret_cast<__TFindOptions*>(message.LParam);
  if (!request) return;
  if (direction) request->Direction = direction;
  RunFindStep(*request);
}

void SendFindMessage(unsigned msg, __TFindOptions& request) {
  TMessage message;
  message.Msg = msg;
  message.LParam = reinterpret_cast<intptr_t>(&request);
  MainForm->Dispatch(message);
}
}  // namespace

void UpdateFindButtonHints(const __TFindOptions& options) {
  if (!MainForm) return;
  SetFindHint(MainForm->Btn_FindPrev, "Menu_FindPrevClick", "MainTool.Btn_FindPrev.Hint", "Find Previous", options);
  SetFindHint(MainForm->Btn_FindNext, "Menu_FindNextClick", "MainTool.Btn_FindNext.Hint", "Find Next", options);
}

TTreeNode* NextOutlineNode(QTreeWidget* tree, TTreeNode* item) {
  if (!tree || tree->topLevelItemCount() == 0) return nullptr;
  if (!item) return tree->topLevelItem(0);
  if (item->childCount() > 0) return item->child(0);
  for (TTreeNode* n = item; n; n = n->parent()) {
    QTreeWidgetItem* parent = n->parent();
    const int index = parent ? parent->indexOfChild(n) : tree->indexOfTopLevelItem(n);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (index + 1 < count) return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
  }
  return nullptr;
}

TTreeNode* PrevOutlineNode(QTreeWidget* tree, TTreeNode* item) {
  if (!tree || tree->topLevelItemCount() == 0) return nullptr;
  auto lastDescendant = [](TTreeNode* n) {
    while (n->childCount() > 0) n = n->child(n->childCount() - 1);
    return n;
  };
  if (!item) return lastDescendant(tree->topLevelItem(tree->topLevelItemCount() - 1));
  QTreeWidgetItem* parent = item->parent();
  const int index = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
  if (index > 0) return lastDescendant(parent ? parent->child(index - 1) : tree->topLevelItem(index - 1));
  return parent;
}

void RunFindStep(__TFindOptions& request) {
  try {
    if (request.FoundList())
      FindIntoFoundList(request);
    else
      FindAndShow(request);
  } catch (...) {
    // The user cancelled, a password was not given, or the step failed:
    // the step ends here, the rows it added stay.
  }
}

bool FindAndShow(__TFindOptions& request) {
  if (request.FindText.IsEmpty()) {
    MainForm->Menu_FindClick(MainForm);
    return false;
  }
  if (FindFromSelection(request)) {
    MainForm->SelectNode(request.Found.Node);
    ShowFoundMatches(&request.Found, 0);
    return true;
  }
  ShowAppMessageBox(WithFindText("Prompt.SearchNotFound", "Search '%s' not found.", request),
                    MB_OK | MB_ICONINFORMATION);
  return false;
}

bool FindIntoFoundList(__TFindOptions& request) {
  ShowFoundListPanel(true);
  if (request.FindText.IsEmpty()) {
    MainForm->Menu_FindClick(MainForm);
    return false;
  }
  FindFromSelection(request);
  return true;
}

bool FindFromSelection(__TFindOptions& request) {
  TMainForm& form = *MainForm;
  if (form.MyTreeView1->topLevelItemCount() == 0) return false;
  TTreeNode* start = form.SelectedNode();
  TAutoHintLine hint("Searching ...", true, true);
  TUserInputBlock inputBlock;  // the user's input waits; Esc is recorded
  form.EscapePressed() = false;
  request.ResetFoundNode();
  TOutlineWalk walk(form, request);
  if (start && request.InEditor() && walk.Search().FindDvkTextFile(start, true)) {
    if (!request.FoundList()) return true;
    request.Found.LookFor = request.FindText;
    if (!AddFoundEntry(request.Found, request.FindText.c_str())) return false;
  }
  return request.SearchUp() ? walk.FindPrev(start) : walk.FindNext(start);
}

void TMainForm::_OnFindPrevMsg(TMessage& message) { RunFindMessage(message, __TFindOptions::kUp); }
void TMainForm::_OnFindNextMsg(TMessage& message) { RunFindMessage(message, __TFindOptions::kDown); }
void TMainForm::_OnFindMsg(TMessage& message) { RunFindMessage(message, 0); }

void TMainForm::Menu_FindClick(QObject* sender) {
  if (!Document() || IsBusyOrAsking()) return;  // a step runs already: no second one
  int result;
  {
    TAutoTempState<bool> monitor(&ClipboardMonitorOn(), false);
    TDlgBox_FindText dialog(this, &ConfigOptions.FindOptions);
    result = Prompts().ExecDialog(dialog, "findtext");
  }
  if (result != QDialog::Accepted) return;
  UpdateFindButtonHints(ConfigOptions.FindOptions);
  SendFindMessage(WM_FIND, ConfigOptions.FindOptions);
}

void TMainForm::Menu_FindNextClick(QObject* sender) {
  if (!Document() || IsBusyOrAsking()) return;
  SendFindMessage(WM_FIND_NEXT, ConfigOptions.FindOptions);
}

void TMainForm::Menu_FindPrevClick(QObject* sender) {
  if (!Document() || IsBusyOrAsking()) return;
  SendFindMessage(WM_FIND_PREV, ConfigOptions.FindOptions);
}
