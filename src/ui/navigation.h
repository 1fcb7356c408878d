#pragma once

#include "core/subscriber_id.h"

#include <QString>
#include <functional>

namespace tarvo::ui {

// "Jump to a subscriber": the desk fills this in when it opens; other
// windows call it instead of touching the desk's controls.
class Navigation {
public:
    using Jump = std::function<void(core::SubscriberId subscriberId, bool clearSearch)>;

    void setJumpToSubscriber(Jump jump) { jump_ = std::move(jump); }
    // False when no desk is open. clearSearch first empties the desk's
    // search fields, so the subscriber is found whatever was searched.
    bool jumpToSubscriber(core::SubscriberId subscriberId, bool clearSearch = false) const {
        if (!jump_) {
            return false;
        }
        jump_(subscriberId, clearSearch);
        return true;
    }

private:
    Jump jump_;
};

}  // namespace tarvo::ui
