#pragma once

namespace vornakel {

// MainWindow's created event: skin, height, folders, audio format, canvas, hot keys, notice.
void OnMainCreated();

} // namespace vornakel
