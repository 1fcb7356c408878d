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

    // "Show the desk's list": the desk turns to the page and the filter
    // (both counted from 1, as the clerk sees them) and selects row 1. False
    // when no desk is open.
    using ShowFiltered = std::function<void(int page, int filter)>;
    void setShowFiltered(ShowFiltered show) { showFiltered_ = std::move(show); }
    bool showFiltered(int page, int filter) const {
        if (!showFiltered_) {
            return false;
        }
        showFiltered_(page, filter);
        return true;
    }

private:
    Jump jump_;
    ShowFiltered showFiltered_;
};

}  // namespace tarvo::ui
