# kestro-report.exe beside the Linux build's kestro-report.
