#pragma once
#include "kova/meters/MeterBase.h"

// Free system, user and GDI resources from the 95/98/Me resource library ("Resource.ini").
class cResource : public MeterBase {
    Q_OBJECT
public:
    explicit cResource(QObject* parent = nullptr);  // checks the library, reads Resource.ini
    ~cResource() override;                          // writes Resource.ini

    // The free share in percent, as the library answers it; 0 without the library.
    int32_t Used(int32_t i) override;

protected:
    int32_t SampledUsed(int32_t i) override;
    QString Figures(int32_t i) const override;
    std::optional<double> AlertMeasure(int32_t i) const override;

private:
    QString library_;
    // What the library answered at the last tick, per gauge.
    std::vector<std::optional<int32_t>> free_;
};
