#pragma once

#include <QString>
#include <functional>

namespace tarvo::ui {

// "Jump to a subscriber": the desk fills this in when it opens; other
// windows call it instead of touching the desk's controls.
class Navigation {
public:
    using Jump = std::function<void(const QString& subscriberId)>;

    void setJumpToSubscriber(Jump jump) { jump_ = std::move(jump); }
    // False when no desk is open.
    bool jumpToSubscriber(const QString& subscriberId) const {
        if (!jump_) {
            return false;
        }
        jump_(subscriberId);
        return true;
    }

private:
    Jump jump_;
};

}  // namespace tarvo::ui
