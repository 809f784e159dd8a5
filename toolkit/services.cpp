// Toolkit services.
