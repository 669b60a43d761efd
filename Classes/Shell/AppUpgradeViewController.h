// The version page: the installed and the newest version, the change notes
// and a download link, from what the launch gate stored when the service
// reported a newer version; otherwise a line saying no upgrade is needed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/MarkupLabel.h"
#include "ui/ViewController.h"

namespace kv {

class Label;
class View;

class AppUpgradeViewController : public ViewController, public MarkupLabelDelegate {
  public:
    static std::shared_ptr<AppUpgradeViewController> initWithNibName();

    std::shared_ptr<Label> upgradeLbl;
    std::shared_ptr<View> noUpgradeView;
    std::shared_ptr<View> upgradeView;
    std::shared_ptr<Label> localVersionLbl;
    std::shared_ptr<Label> remoteVersionLbl;

    // The change notes and the download link, made at load when an upgrade is known.
    const std::shared_ptr<MarkupLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<MarkupLabel>& linkLabel() const { return linkLabel_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void markupLabelDidSelectLinkWithURL(MarkupLabel& label, const std::string& url) override;

  private:
    // The nib, built in code.
    void AppUpgradeViewController_xib();

    std::shared_ptr<MarkupLabel> contentLabel_;
    std::shared_ptr<MarkupLabel> linkLabel_;
};

}  // namespace kv
