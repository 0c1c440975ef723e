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

    int32_t Alert(int32_t i) const;
    void SetAlert(int32_t i, int32_t value);

protected:
    QString DefaultTitle(int32_t i) const override;
    int32_t DefaultGraphColor(int32_t i) const override;

private:
    QString library_;
};
