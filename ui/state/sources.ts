// Names of the outside services the page credits, shared by the settings and the views that use them.

/** Where the MotoGP photos and results come from. */
export const motoGpSite = 'motogp.com';
