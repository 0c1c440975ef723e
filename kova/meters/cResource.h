#pragma once
#include "kova/meters/Meter.h"

// Free system, user and GDI resources from the 95/98/Me resource library ("Resource.ini").
class cResource : public Meter {
    Q_OBJECT
public:
    explicit cResource(QObject* parent = nullptr);  // checks the library, reads Resource.ini
    ~cResource() override;                          // writes Resource.ini

    int32_t Alert(int32_t i) const;
    void SetAlert(int32_t i, int32_t value);
};
