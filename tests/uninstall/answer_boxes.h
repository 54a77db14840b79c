#pragma once
// Message boxes, the desktop's opener and program starts answered and recorded by the test.
#include <deque>
#include <vector>

#include "os/program_start.h"
#include "os/shell_open.h"
#include "ui/form.h"
#include "ui/message_box.h"

struct AnsweredDesktop {
  std::vector<ui::TMessageBoxRequest> Boxes;
  std::deque<int> Answers;  // taken in order; when empty: Yes for a question, OK otherwise
  std::vector<os::ProgramStartRequest> Started;
  std::vector<os::ShellRequest> Opened;

  AnsweredDesktop() {
    ui::SetMessageBoxAnswerer([this](const ui::TMessageBoxRequest& r) {
      Boxes.push_back(r);
      if (!Answers.empty()) {
        int a = Answers.front();
        Answers.pop_front();
        return a;
      }
      return r.Buttons == ui::TMsgButtons::YesNo ? int(mrYes) : int(mrOk);
    });
    os::SetProgramStarter([this](const os::ProgramStartRequest& r) {
      Started.push_back(r);
      return true;
    });
    os::SetShellOpener([this](const os::ShellRequest& r) {
      Opened.push_back(r);
      return true;
    });
  }
  ~AnsweredDesktop() {
    ui::SetMessageBoxAnswerer({});
    os::SetProgramStarter({});
    os::SetShellOpener({});
  }
  AnsweredDesktop(const AnsweredDesktop&) = delete;
  AnsweredDesktop& operator=(const AnsweredDesktop&) = delete;
};
