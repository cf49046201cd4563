// A route for the widget tests: it passes the source value on unchanged,
// writes its "Route" element with "Function", "from_id" and "to_id" as the
// route implementation does, and counts what the widget base asks of it.
// fake_route_maker installs itself as the process's route maker for its
// lifetime.
#pragma once
#include <optional>
#include <utility>

#include <tinyxml.h>

#include "foundation/xml/kvn_xml_text.h"
#include "widgets/addresses/kvn_route.h"
#include "widgets/addresses/kvn_route_maker.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

class fake_route : public kvn_route {
public:
    fake_route(kvn_wptr<kvn_widget> from, kvn_wptr<kvn_widget> to) : source_(std::move(from)), target_(std::move(to)) {}
    fake_route(kvn_wptr<kvn_widget> from, std::int32_t stored_target, std::int32_t mode)
        : source_(std::move(from)), stored_target_(std::pair{stored_target, mode}) {}

    void evaluate() override {
        ++evaluations;
        const kvn_wptr<kvn_widget> to = get_route_target();
        if (source_ && to) to->setValue(source_->get_value());
    }
    void set_expression(const wxString& text) override { expression = text; }
    void load_curve(const TiXmlElement& /*route_element*/, std::int32_t mode) override {
        ++curve_loads;
        curve_load_mode = mode;
    }
    kvn_wptr<kvn_widget> get_route_source() const override { return source_; }
    kvn_wptr<kvn_widget> get_route_target() const override {
        if (!stored_target_) return target_;
        auto* registry = kvn_app_context::current().registry();
        return registry ? registry->find_by_id_pair(stored_target_->first, stored_target_->second)
                        : kvn_wptr<kvn_widget>();
    }
    void store_xml(TiXmlNode* parent) override {
        auto* element = new TiXmlElement("Route");
        element->SetAttribute("Function", kvn_xml_text::to_narrow(expression).c_str());
        if (source_) element->SetAttribute("from_id", kvn_xml_text::to_narrow(source_->get_address_or_id()).c_str());
        if (const auto to = get_route_target())
            element->SetAttribute("to_id", kvn_xml_text::to_narrow(to->get_address_or_id()).c_str());
        parent->LinkEndChild(element);
    }
    void draw() override {}  // the top layer draws routes every frame

    bool is_stored_target() const { return stored_target_.has_value(); }

    wxString expression = "1.0 * x";
    int evaluations = 0;
    int curve_loads = 0;
    std::int32_t curve_load_mode = -1;

private:
    kvn_wptr<kvn_widget> source_;
    kvn_wptr<kvn_widget> target_;
    std::optional<std::pair<std::int32_t, std::int32_t>> stored_target_;
};

class fake_route_maker : public kvn_route_maker {
public:
    fake_route_maker() : previous_(kvn_app_context::current().install(this)) {}
    ~fake_route_maker() override { kvn_app_context::current().install(previous_); }

    std::unique_ptr<kvn_route> make_route(const kvn_wptr<kvn_widget>& source,
                                          const kvn_wptr<kvn_widget>& target) override {
        ++made;
        return std::make_unique<fake_route>(source, target);
    }
    std::unique_ptr<kvn_route> make_route(const kvn_wptr<kvn_widget>& source, std::int32_t stored_target_id,
                                          std::int32_t load_mode) override {
        ++made;
        return std::make_unique<fake_route>(source, stored_target_id, load_mode);
    }

    int made = 0;

private:
    kvn_route_maker* previous_;
};

// The first route of a list as the fake it is.
inline fake_route* as_fake(const kvn_wptr<kvn_route>& route) { return dynamic_cast<fake_route*>(route.target()); }

}  // namespace kvn_test
