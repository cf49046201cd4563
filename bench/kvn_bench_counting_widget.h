// A slider-kind widget that counts the values it is handed: what a
// receiver's road delivers, seen from the widget's end.
#pragma once
#include "widgets/kvn_widget.h"

class kvn_bench_counting_widget : public kvn_widget {
public:
    int get_type_id() const override { return 2; }
    void setValue(float v) override {
        ++values;
        kvn_widget::setValue(v);
    }
    int values = 0;
};
