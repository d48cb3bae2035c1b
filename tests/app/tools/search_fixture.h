#pragma once
// The outline search's documents: a window with a generated document open,
// items found by their path below the root, and requests built in one line.

#include <string>

#include "foundation/find_options.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "tools/locate_path.h"

class SearchTest : public DocumentsTest {
 protected:
  using F = __TFindOptions;

  // Builds the document with build(doc), opens it in a started window.
  template <typename Build>
  TMainForm& OpenBuilt(Build build) {
    const std::string path = folder_ + "search.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    TMainForm& form = Start();
    form.show();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    QApplication::processEvents();
    prompts_.asked.clear();
    return form;
  }

  static TTreeNode* Item(const std::string& path) {
    return LocateNodeByPath(nullptr, (kDocRoot + path + "\\").c_str());
  }

  // The texts of every prompt asked, joined by " | ".
  std::string Asked() const {
    std::string out;
    for (const TPromptRecord& r : prompts_.asked) out += (out.empty() ? "" : " | ") + r.text.toStdString();
    return out;
  }

  // The matches of a record as "(s,e)" pairs.
  static std::string MatchList(__TFoundNode& found) {
    std::string out;
    for (int i = 0; i < found.Matches.Count(); ++i) {
      const __POINT p = *found.Matches.GetAt(i);
      out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return out;
  }
  static std::string FileList(const __TFoundNode& found) {
    std::string out;
    for (int i = 0; i < found.MatchedFiles.Count(); ++i) {
      const std::string path = found.MatchedFiles.Text(i);
      out += (out.empty() ? "" : ",") + path.substr(path.find_last_of('\\') + 1);
    }
    return out;
  }
};
