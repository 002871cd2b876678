// The parents' area (behind the parent gate): what each player knows, from the learning record.
// Per player: known / learning / new per word group as bars, the words known at the end of each of
// the last 30 days as a line, the minutes played on each of the last 14 days, the ten hardest words
// and the words due for review today; the adaptive-practice switch of the player; "forget this
// player", which deletes that slot's record after a confirmation. The arrows switch between the two
// players like the settings screen's; the home button and the back key lead back to it. Nothing
// here is sent anywhere.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "progress/Summary.hpp"
#include "shell/ScreenLayer.hpp"

class Parents_Area : public ScreenLayer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Parents_Area> create();
    bool init();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // --- observable state (tests) ---
    int shownSlot() const { return slot_; }
    const progress::PlayerSummary& summary() const { return summary_; }
    bool isConfirmOpen() const { return confirmOpen_; }
    // The bar pieces of a group (known, learning, new), the line's segments, the minute columns.
    const std::array<std::array<eng::Sprite*, 3>, 6>& groupBars() const { return groupBars_; }
    const std::vector<eng::Sprite*>& lineSegments() const { return lineSegments_; }
    const std::vector<eng::Sprite*>& minuteColumns() const { return minuteColumns_; }
    const std::vector<eng::Label*>& hardestLabels() const { return hardestLabels_; }
    const std::vector<eng::Label*>& dueLabels() const { return dueLabels_; }
    const std::array<eng::Label*, 3>& legendLabels() const { return legendLabels_; }
    eng::Layer* content() const { return content_; }

    eng::Sprite* leftArrow = nullptr;
    eng::Sprite* rightArrow = nullptr;
    eng::Label* nameLabel = nullptr;
    eng::Label* title = nullptr;
    eng::Sprite* homeButton = nullptr;
    eng::Sprite* adaptiveSwitch = nullptr;
    eng::Label* adaptiveLabel = nullptr;
    eng::Sprite* forgetButton = nullptr;
    eng::Label* forgetLabel = nullptr;
    eng::Layer* confirmLayer = nullptr;
    eng::Label* confirmMessage = nullptr;
    eng::Sprite* yesButton = nullptr;
    eng::Sprite* noButton = nullptr;

private:
    // Reads the shown slot's summary and draws its charts and lists anew.
    void showSlot(int slot);
    void drawGroups();
    void drawKnownLine();
    void drawMinutes();
    void drawLists();
    eng::Sprite* bar(float x, float y, float w, float h, eng::Color3B color, eng::Node* parent = nullptr);
    eng::Label* text(const std::string& s, float x, float y, float size, eng::Color3B color,
                     eng::Vec2 anchor = {0, 0.5f}, const char* font = nullptr, float fitWidth = 0);
    void openConfirm(bool open);
    void leave();
    void squash(eng::Node* node);

    int slot_ = 0;
    progress::PlayerSummary summary_;
    bool confirmOpen_ = false;
    bool leaving_ = false;
    eng::Layer* content_ = nullptr;
    std::array<std::array<eng::Sprite*, 3>, 6> groupBars_{};
    std::vector<eng::Sprite*> lineSegments_;
    std::vector<eng::Sprite*> minuteColumns_;
    std::vector<eng::Label*> hardestLabels_;
    std::vector<eng::Label*> dueLabels_;
    std::array<eng::Label*, 3> legendLabels_{};
};
