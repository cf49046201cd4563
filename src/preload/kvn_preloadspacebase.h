// kvn_preloadspacebase: one numbered place of the preload bank (widget kind
// 45). It owns its preload clip for its whole life and a button, the face of
// a place without media. It is closed normally and open while its preload is
// edited; while open it records every widget whose value is set, and on
// closing hands the preload addresses among them to the multi-edit group,
// which copies those values to the other selected preloads.
//
// The place is made and destroyed by the preloads canvas. GUI thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "widgets/kvn_preloadbutton.h"
#include "widgets/kvn_widget.h"

class kvn_eventlistener_preload;
class kvn_preloadclip;
class kvn_preload_multi_edit_group;

class kvn_preloadspacebase : public kvn_widget {
public:
    static constexpr int kind = 45;
    // Notification target indexes: the button and the preload open the
    // place, the preload's place button ("Close Preview") closes it.
    static constexpr int index_button = 0;
    static constexpr int index_preload = 1;
    static constexpr int index_close = 2;

    // Takes the preload (not null); the group outlives the place.
    kvn_preloadspacebase(std::unique_ptr<kvn_preloadclip> preload, kvn_preload_multi_edit_group& group);
    ~kvn_preloadspacebase() override;

    int get_type_id() const override { return kind; }
    void receive_notification(const t_widget_notification& notification) override;

    virtual bool is_open() const { return open_flag; }
    virtual void set_multi_edit_mark(bool mark) { multi_edit_mark = mark; }
    bool has_multi_edit_mark() const { return multi_edit_mark; }

    void open();
    // Hands the changes made while open to the multi-edit group, then
    // closes the preload.
    void close();

    kvn_preloadclip& get_preload() const { return *preload; }
    kvn_preloadbutton& get_button() { return button; }
    // The preload's place index (from 0).
    int get_index() const;
    bool has_media() const;
    // The addresses recorded since the place opened (for the multi-edit
    // group); empty while closed.
    std::vector<std::string> recorded_addresses() const;

private:
    kvn_preloadbutton button;
    std::unique_ptr<kvn_preloadclip> preload;
    kvn_preload_multi_edit_group& multi_edit;
    bool open_flag = false;
    bool multi_edit_mark = false;
    std::shared_ptr<kvn_eventlistener_preload> listener;
};
