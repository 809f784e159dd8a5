// Drawing objects over the GDI+ flat interface.
